// The OFX statement request writer: every line ends with CR LF, a value
// follows its tag directly and has no end tag.
#include "app/online/LOFXRequest.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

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
  SNPrintf(out, kShortTextSize, "%4d%02d%02d%02d%02d%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour,
           f.tm_min, f.tm_sec);
}

void FormatOFXClientTime(time_t t, char out[kShortTextSize]) {
  tm f{};
  if (!LocalFields(t, &f)) {
    out[0] = '\0';
    return;
  }
  char date[kShortTextSize];
  FormatOFXDateTime(t, date);
  // The offset in hours, with as many decimals as it needs (at most two).
  const long seconds = f.tm_gmtoff;
  const long hundredths = (std::labs(seconds) * 100 + 1800) / 3600;
  char offset[32];
  const char* sign = seconds < 0 ? "-" : seconds > 0 ? "+" : "";
  if (hundredths % 100 == 0)
    SNPrintf(offset, sizeof offset, "%s%ld", sign, hundredths / 100);
  else if (hundredths % 10 == 0)
    SNPrintf(offset, sizeof offset, "%s%ld.%ld", sign, hundredths / 100, hundredths % 100 / 10);
  else
    SNPrintf(offset, sizeof offset, "%s%ld.%02ld", sign, hundredths / 100, hundredths % 100);
  // The zone's own short name; one that could not stand in the bracket
  // gives way to "UTC" and the offset alone tells the zone.
  const char* zone = f.tm_zone ? f.tm_zone : "";
  bool plain = zone[0] != '\0' && std::strlen(zone) < 16;
  for (const char* p = zone; plain && *p; ++p)
    plain = std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-';
  SNPrintf(out, kShortTextSize, "%s.000[%s:%s]", date, offset, plain ? zone : "UTC");
}

void LOFXRequest::AppendSignonRequest(const LOFXConnectionInfo& info, LString& out) {
  char now[kShortTextSize];
  FormatOFXClientTime(time(nullptr), now);
  AppendFormat(out,
               "<SIGNONMSGSRQV1>\r\n"
               "<SONRQ>\r\n"
               "<DTCLIENT>%s\r\n"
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
               now, info.szUserId, info.szPassword, info.szLanguage, info.szFIOrg, info.szFIId, info.szAppId,
               info.szAppVersion);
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
