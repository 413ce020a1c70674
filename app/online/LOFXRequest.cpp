// The OFX statement request writer: every line ends with CR LF, a value
// follows its tag directly and has no end tag.
#include "app/online/LOFXRequest.h"

#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"

namespace {

// Bytes reserved for a request: its head, the sign-on and the statement
// request with every value at its longest.
constexpr uint64_t kRequestRoom = 16384;

// The header block of an OFX 1.02 SGML document, through the "<OFX>" line.
constexpr const char* kOFXHeader =
    "OFXHEADER:100\r\n"
    "DATA:OFXSGML\r\n"
    "VERSION:102\r\n"
    "SECURITY:NONE\r\n"
    "ENCODING:USASCII\r\n"
    "CHARSET:1252\r\n"
    "COMPRESSION:NONE\r\n"
    "OLDFILEUID:NONE\r\n"
    "NEWFILEUID:NONE\r\n"
    "\r\n"
    "<OFX>\r\n";

// The fields of a local time, false when it has none.
bool LocalFields(time_t t, tm* fields) { return localtime_r(&t, fields) != nullptr; }

}  // namespace

void SetOFXConnectionDefaults(LOFXConnectionInfo& info) {
  CopyStringBounded(info.szLanguage, kOFXLanguage, sizeof info.szLanguage);
  CopyStringBounded(info.szAppId, kOFXAppId, sizeof info.szAppId);
  CopyStringBounded(info.szAppVersion, kOFXAppVersion, sizeof info.szAppVersion);
  SplitURL(info.szFIUrl, info.szHost, info.szPath, sizeof info.szPath);
  // A request line needs a target: the server's root when the address
  // names no path.
  if (!info.szPath[0]) CopyStringBounded(info.szPath, "/", sizeof info.szPath);
}

void FormatOFXDateTime(time_t t, char out[kShortTextSize]) {
  tm f{};
  if (!LocalFields(t, &f)) {
    out[0] = '\0';
    return;
  }
  SNPrintf(out, kShortTextSize, "%4d%02d%02d%02d%02d%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday,
           f.tm_hour, f.tm_min, f.tm_sec);
}

void LOFXRequest::AppendSignonRequest(const LOFXConnectionInfo& info, LString& out) {
  char now[kShortTextSize];
  FormatOFXDateTime(time(nullptr), now);
  // The fraction and the zone are written as they stand, whatever the
  // machine's zone: servers know this client by them.
  AppendFormat(out,
               "<SIGNONMSGSRQV1>\r\n"
               "<SONRQ>\r\n"
               "<DTCLIENT>%s.000[-7:MST]\r\n"
               "<USERID>%s\r\n"
               "<USERPASS>%s\r\n"
               "<LANGUAGE>%s\r\n"
               "<FI>\r\n"
               "<ORG>%s\r\n"
               "<FID>%s\r\n"
               "</FI>\r\n"
               "<APPID>%s\r\n"
               "<APPVER>%s\r\n"
               "</SONRQ>\r\n"
               "</SIGNONMSGSRQV1>\r\n",
               now, info.szUserId, info.szPassword, info.szLanguage, info.szFIOrg, info.szFIId,
               info.szAppId, info.szAppVersion);
}

void LOFXRequest::StartBody(LString& body) const {
  // Room for the whole request at once, so that no copy of the password is
  // left behind in a buffer given up while the text grows.
  body.Reserve(kRequestRoom);
  body.Append(kOFXHeader);
  AppendSignonRequest(connection.info, body);
}

void LOFXRequest::AppendDateRange(LString& body) const {
  AppendFormat(body,
               "<INCTRAN>\r\n"
               "<DTSTART>%s\r\n"
               "<DTEND>%s\r\n"
               "<INCLUDE>Y\r\n"
               "</INCTRAN>\r\n",
               szDTStart, szDTEnd);
}

void LOFXRequest::FinishRequest(LString& body) {
  // The Host header names the host as the address gives it, with its own
  // port when it has one.
  LString head;
  FormatString(head,
               "POST %s HTTP/1.1\r\n"
               "Host: %s\r\n"
               "User-Agent: %s\r\n"
               "Content-Type: application/x-ofx\r\n"
               "Accept: */*, application/x-ofx\r\n"
               "Content-Length: %llu\r\n"
               "\r\n",
               connection.info.szPath, connection.info.szHost, kOFXUserAgent,
               static_cast<unsigned long long>(body.Length()));
  body.Prepend(head.c_str());
  connection.strRequest.Reserve(kRequestRoom);
  connection.strRequest.AssignString(body);
  WipeString(body);
}


void WipeOFXConnection(LOFXConnection& connection) {
  WipeString(connection.strRequest);
  WipeString(connection.strResponse);
  WipeSecret(connection.info.szPassword, sizeof connection.info.szPassword);
}

void LOFXBankStatementRequest::BuildRequest() {
  LString body;
  StartBody(body);
  // Every bank account is sent as CHECKING, the type servers expect of
  // this client.
  AppendFormat(body,
               "<BANKMSGSRQV1>\r\n"
               "<STMTTRNRQ>\r\n"
               "<TRNUID>10002\r\n"
               "<STMTRQ>\r\n"
               "<BANKACCTFROM>\r\n"
               "<BANKID>%s<ACCTID>%s\r\n"
               "<ACCTTYPE>CHECKING\r\n"
               "</BANKACCTFROM>\r\n",
               connection.info.szBankId, connection.info.szAccountId);
  AppendDateRange(body);
  body.Append(
      "</STMTRQ>\r\n"
      "</STMTTRNRQ>\r\n"
      "</BANKMSGSRQV1>\r\n"
      "</OFX>\r\n");
  FinishRequest(body);
}

void LOFXCreditCardStatementRequest::BuildRequest() {
  LString body;
  StartBody(body);
  AppendFormat(body,
               "<CREDITCARDMSGSRQV1>\r\n"
               "<CCSTMTTRNRQ>\r\n"
               "<TRNUID>10002\r\n"
               "<CCSTMTRQ>\r\n"
               "<CCACCTFROM>\r\n"
               "<ACCTID>%s\r\n"
               "</CCACCTFROM>\r\n",
               connection.info.szAccountId);
  AppendDateRange(body);
  body.Append(
      "</CCSTMTRQ>\r\n"
      "</CCSTMTTRNRQ>\r\n"
      "</CREDITCARDMSGSRQV1>\r\n"
      "</OFX>\r\n");
  FinishRequest(body);
}
