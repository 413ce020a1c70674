// The OFX statement request: an OFX 1.02 SGML document (header block,
// sign-on, statement request for a bank or a credit-card account) behind
// the HTTP POST head that carries it to the institution's OFX server.
//
//   LOFXBankStatementRequest request;
//   request.connection.info = info;          // filled by the download
//   CopyStringBounded(request.szDTStart, "20260101000000", kShortTextSize);
//   request.BuildRequest();                  // connection.strRequest holds it
//
// The writer only joins texts; the download checks the values (and the
// server address) before anything is sent.
#pragma once

#include <ctime>

#include "datastore/LSecretWipe.h"
#include "foundation/LString.h"

// The values a request is written from. Every field holds at most 259
// characters; longer values are cut.
struct LOFXConnectionInfo {
  char szFIUrl[kShortTextSize] = "";       // the institution's OFX server address
  char szFIName[kShortTextSize] = "";      // shown to the user, never sent
  char szFIId[kShortTextSize] = "";        // FID
  char szFIOrg[kShortTextSize] = "";       // ORG
  char szUserId[kShortTextSize] = "";      // USERID
  char szPassword[kShortTextSize] = "";    // USERPASS; never logged
  char szLanguage[kShortTextSize] = "";    // LANGUAGE, "ENG"
  char szAppId[kShortTextSize] = "";       // APPID, "QWIN"
  char szAppVersion[kShortTextSize] = "";  // APPVER, "2300"
  char szHost[kShortTextSize] = "";        // host of the address, with its port when it names one
  char szPath[kShortTextSize] = "";        // path of the address, from its first '/'
  char szBankId[kShortTextSize] = "";      // BANKID: the account's routing number
  char szAccountId[kShortTextSize] = "";   // ACCTID: the account's number
};

// What travels from the download to the transport and back.
struct LOFXConnection {
  LString strRequest;   // the whole HTTP request
  LString strResponse;  // the reply's body
  LOFXConnectionInfo info;
  int nStatusCode = 0;                        // the sign-on status code of the reply; 0 none
  char szStatusMessage[kShortTextSize] = "";  // its MESSAGE, or the reader's error
  // Why the transport failed, for the user ("" when it did not fail).
  char szFailure[kShortTextSize] = "";
};

// A short secret text (a password) that is wiped when it goes.
struct LSecretText {
  char text[kShortTextSize] = "";
  LSecretText() = default;
  LSecretText(const LSecretText&) = delete;
  LSecretText& operator=(const LSecretText&) = delete;
  ~LSecretText() { WipeSecret(text, sizeof text); }
};

// Wipes the request text, the password and the reply of the connection
// and leaves them empty.
void WipeOFXConnection(LOFXConnection& connection);

// The fixed values with which the program identifies itself to OFX servers.
constexpr const char* kOFXLanguage = "ENG";
constexpr const char* kOFXAppId = "QWIN";
constexpr const char* kOFXAppVersion = "2300";
constexpr const char* kOFXUserAgent = "Quicken 2008 17.00";

// Fills the info's fixed values and splits its FI URL into host (after
// "//", up to the next '/') and path (from that '/' on; "/" when the
// address has none).
void SetOFXConnectionDefaults(LOFXConnectionInfo& info);

// Local time as "%4d%02d%02d%02d%02d%02d", the form of DTSTART and DTEND.
void FormatOFXDateTime(time_t t, char out[kShortTextSize]);

// The moment as DTCLIENT sends it: local time, the fraction ".000" and a
// bracket with the local zone's offset from UTC in hours at that moment and
// the zone's short name, as "20260415123456.000[-5:EST]" or
// "...[+5.5:IST]" ("UTC" for a name that could not stand there).
void FormatOFXClientTime(time_t t, char out[kShortTextSize]);

class LOFXRequest {
 public:
  LOFXConnection connection;            // its request text receives the output
  char szDTStart[kShortTextSize] = "";  // "%4d%02d%02d%02d%02d%02d" local time
  char szDTEnd[kShortTextSize] = "";

  LOFXRequest() = default;
  virtual ~LOFXRequest() = default;
  LOFXRequest(const LOFXRequest&) = delete;
  LOFXRequest& operator=(const LOFXRequest&) = delete;

  // Replaces the request text with the whole HTTP request; nothing here.
  virtual void BuildRequest() {}

  // Appends the sign-on block of the info, DTCLIENT the moment of writing.
  static void AppendSignonRequest(const LOFXConnectionInfo& info, LString& out);

 protected:
  // The header block and the sign-on: the start of every body.
  void StartBody(LString& body) const;
  // The INCTRAN block with the dates.
  void AppendDateRange(LString& body) const;
  // Puts the HTTP head in front of the finished body and stores the whole.
  void FinishRequest(LString& body);
};

// The statement of an asset account.
class LOFXBankStatementRequest : public LOFXRequest {
 public:
  void BuildRequest() override;
};

// The statement of any other account.
class LOFXCreditCardStatementRequest : public LOFXRequest {
 public:
  void BuildRequest() override;
};
