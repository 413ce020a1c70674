// The statement download's transport: one POST over TLS, the reply's head
// read line by line, its body by its Content-Length, the sign-on status read
// from the body.
#include "app/online/LOFXDownload.h"

#include <strings.h>

#include <cstring>

#include "datastore/LAccountsTable.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LSGML.h"
#include "foundation/LSystemUtils.h"
#include "net/LHTTPClient.h"
#include "net/LNetAddress.h"
#include "net/LSocket.h"
#include "net/LSocketConnection.h"

namespace {

// Time limits of the transport.
constexpr uint32_t kOFXConnectMs = 10000;
constexpr uint32_t kOFXSendMs = 120000;
constexpr uint32_t kOFXHeaderLineMs = 20000;
constexpr uint32_t kOFXReceiveMs = 40000;
constexpr uint64_t kOFXChunkSize = 8192;

// The reasons a download failed, as the user is told them.
constexpr const char* kNotSecureAddress =
    "The financial institution's address is not a secure (https) address, so nothing was sent.";
constexpr const char* kNotReached = "The financial institution's server could not be reached.";
constexpr const char* kNotVerified =
    "The financial institution's server could not be verified as the one named in its address (its "
    "certificate is not trusted), so nothing was sent.";
constexpr const char* kNoReply = "The financial institution's server did not send a statement that could be read.";

constexpr const char* kContentLength = "Content-Length: ";
constexpr size_t kContentLengthSize = 16;

// A Content-Length value: decimal digits only, at most the cap. False for
// an empty, negative, non-numeric or larger value.
bool ParseReplyLength(const char* text, uint64_t* value) {
  uint64_t v = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (v > kMaxOFXReplyBytes) return false;
  }
  if (p == text) return false;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return false;
  *value = v;
  return true;
}

// Reads the status line and the header lines; the body's length, or a
// failure status.
LTaskResult ReadReplyHead(LTaskContext& task, LSocketConnection& socket, uint64_t* length) {
  char text[kShortTextSize];
  LFormatBuffer line{text, 0, kShortTextSize - 1};
  LTaskResult r = socket.ReadHeaderLineFixed(task, line, kOFXHeaderLineMs);
  if (r != kTaskDone) return r;
  // Only a 200 carries a statement; an error page is no reply.
  const bool ok = GetHTTPStatusCode(text) == 200;
  char lengthText[kShortTextSize] = "";
  for (;;) {
    line.nLength = 0;
    text[0] = '\0';
    r = socket.ReadHeaderLineFixed(task, line, kOFXHeaderLineMs);
    if (r != kTaskDone) return r;
    if (line.nLength == 0) break;
    // A later Content-Length replaces an earlier one.
    if (strncasecmp(text, kContentLength, kContentLengthSize) == 0)
      CopyStringBounded(lengthText, text + kContentLengthSize, sizeof lengthText);
  }
  if (!ok || !ParseReplyLength(lengthText, length)) return kTaskFailed;
  return kTaskDone;
}

// Reads the body in chunks, each received whole and kept byte for byte. A
// statement is text: a reply that holds a NUL byte is no statement and
// fails, since the readers would take its text to end there.
LTaskResult ReadReplyBody(LTaskContext& task, LSocketConnection& socket, uint64_t length, LString& out) {
  char chunk[kOFXChunkSize];
  for (uint64_t remaining = length; remaining > 0;) {
    const uint64_t size = remaining < kOFXChunkSize ? remaining : kOFXChunkSize;
    LTaskResult r = socket.ReceiveAll(task, chunk, size, kOFXReceiveMs);
    if (r != kTaskDone) return r;
    if (std::memchr(chunk, '\0', size)) return kTaskFailed;
    out.Append(chunk, size);
    remaining -= size;
  }
  return kTaskDone;
}

// Sets the reason shown for a failure; the status as given.
LTaskResult Fail(LOFXConnection& connection, LTaskResult status, const char* reason) {
  if (status == kTaskFailed) CopyStringBounded(connection.szFailure, reason, sizeof connection.szFailure);
  return status;
}

LTaskResult Post(LTaskContext& task, LOFXConnection& connection) {
  const LOFXConnectionInfo& info = connection.info;
  // The request carries the password: it goes only to an https address
  // that reads cleanly, and only to that address's host and path.
  if (!IsAcceptableOFXServerURL(info.szFIUrl)) return Fail(connection, kTaskFailed, kNotSecureAddress);
  LOFXConnectionInfo expected;
  CopyStringBounded(expected.szFIUrl, info.szFIUrl, sizeof expected.szFIUrl);
  SetOFXConnectionDefaults(expected);
  if (std::strcmp(expected.szHost, info.szHost) != 0 || std::strcmp(expected.szPath, info.szPath) != 0)
    return Fail(connection, kTaskFailed, kNotSecureAddress);

  LSocketConnection socket;
  LTaskResult r = ConnectTLS(task, socket, info.szHost, kOFXConnectMs);
  // A socket still open after a failure was connected: the secure session
  // is what failed, mostly a certificate that does not verify.
  if (r != kTaskDone) return Fail(connection, r, socket.IsOpen() ? kNotVerified : kNotReached);
  r = socket.Send(task, connection.strRequest.c_str(), connection.strRequest.Length(), kOFXSendMs);
  if (r != kTaskDone) return Fail(connection, r, kNoReply);
  uint64_t length = 0;
  r = ReadReplyHead(task, socket, &length);
  if (r != kTaskDone) return Fail(connection, r, kNoReply);
  r = ReadReplyBody(task, socket, length, connection.strResponse);
  if (r != kTaskDone) return Fail(connection, r, kNoReply);
  ReadOFXSignonStatus(connection);
  socket.Reset();
  return kTaskDone;
}

}  // namespace

bool IsAcceptableOFXServerURL(const char* url) {
  if (!url || !IsValidURL(url) || strncasecmp(url, "https://", 8) != 0) return false;
  // The syntax test leaves the host's characters alone: a blank, a '@' or
  // another character no host has would name some other server.
  char host[kShortTextSize], path[kShortTextSize];
  SplitURL(url, host, path, sizeof path);
  return IsValidHostText(host);
}

LTaskResult PostOFXRequest(LTaskContext& task, LOFXConnection& connection) {
  task.SetStatusText("Retrieving transactions", 0);
  task.BeginIndeterminate();
  connection.strResponse.Clear();
  connection.szFailure[0] = '\0';
  const LTaskResult r = Post(task, connection);
  task.EndIndeterminate();
  if (r == kTaskDone) {
    task.SetProgress(1.0);
  } else {
    // Nothing of a failed or stopped reply is handed on.
    connection.strResponse.Clear();
  }
  return r;
}

void ReadOFXSignonStatus(LOFXConnection& connection) {
  connection.szStatusMessage[0] = '\0';
  connection.nStatusCode = 0;
  const char* text = connection.strResponse.c_str();
  const char* start = text ? std::strstr(text, "<OFX>") : nullptr;
  if (!start) return;
  LSGMLNode root;
  LSGMLParser parser(start);
  root.ParseContent(parser);
  CopyStringBounded(connection.szStatusMessage, parser.szError, sizeof connection.szStatusMessage);
  const LSGMLNode* ofx = root.FindChild("OFX");
  if (!ofx) return;
  const LSGMLNode* signon = nullptr;
  for (const LSGMLNode* child = ofx->pFirstChild; child && !signon; child = child->pNext)
    if (child->szName && std::strncmp(child->szName, "SIGNONMSGSRSV1", 14) == 0) signon = child;
  const LSGMLNode* response = signon ? signon->FindChild("SONRS") : nullptr;
  const LSGMLNode* status = response ? response->FindChild("STATUS") : nullptr;
  if (!status) return;
  connection.nStatusCode = status->GetChildInt("CODE", 0);
  status->GetChildText("MESSAGE", "", connection.szStatusMessage);
}

void GetOFXSignonErrorText(const LOFXConnection& connection, char out[kShortTextSize]) {
  if (connection.szStatusMessage[0]) {
    SNPrintf(out, kShortTextSize, "Your financial institution returned an error upon attempting to connect:\n %s",
             connection.szStatusMessage);
    return;
  }
  const char* text;
  switch (connection.nStatusCode) {
    case 15000:
      text =
          "Your financial institution returned an error upon attempting to connect:\n Must change "
          "USERPASS (INFO)\nContact your financial institution to change your password.";
      break;
    case 15500:
      text =
          "Your financial institution returned an error upon attempting to connect:\n Signon invalid "
          "(ERROR)\nYour sign on information is invalid.  Check your routing number, account "
          "number, user ID and password under the account information dialog.";
      break;
    case 15501:
      text =
          "Your financial institution returned an error upon attempting to connect:\n Customer "
          "account already in use (ERROR)";
      break;
    case 15502:
      text =
          "Your financial institution returned an error upon attempting to connect:\n USERPASS "
          "Lockout (ERROR)\nContact your financial institution regarding the status of your "
          "account.";
      break;
    default:
      text =
          "Your financial institution returned an error upon attempting to connect.\nContact your "
          "financial institution for more information.";
      break;
  }
  CopyStringBounded(out, text, kShortTextSize);
}

int PrepareOFXDownload(LDataStore* store, const char* accountKey, const char* typedPassword, time_t now,
                       LOFXConnection& out) {
  out = LOFXConnection();
  LAccountsTable accounts(store);
  char lastRetrieved[kShortTextSize];
  {
    LTransaction account;
    if (!accounts.GetLiveRecord(account, accountKey)) return kOFXSetupNoAccount;
    account.GetString("LastRetrieved", "", lastRetrieved);
  }
  // Missing values read as empty texts and are asked for below.
  char institution[kShortTextSize], routingNumber[kShortTextSize], accountNumber[kShortTextSize],
      userId[kShortTextSize];
  LSecretText stored;
  char* password = stored.text;
  accounts.LoadOnlineCredentials(accountKey, institution, routingNumber, accountNumber, userId, password, "");
  LFinancialInstitutionsTable institutions(store);
  // An address changed behind the program's back never gets the password:
  // the address sent to is read with the check, as the rows are now, right
  // before the request is made and sent (again after a password prompt).
  LTransaction row;
  bool changed = true;
  const bool live = institutions.GetCheckedLiveRecord(row, institution, changed);
  if (changed) return kOFXSetupInstitutionsChanged;
  if (!live) return kOFXSetupNoInstitution;
  if (!userId[0]) return kOFXSetupNoUserId;
  if (!accountNumber[0]) return kOFXSetupNoAccountNumber;
  if (!routingNumber[0]) return kOFXSetupNoRoutingNumber;
  if (!password[0] && typedPassword) CopyStringBounded(password, typedPassword, sizeof stored.text);
  if (!password[0]) return kOFXSetupNoPassword;

  const bool bank = accounts.IsAssetAccount(accountKey);
  LOFXBankStatementRequest bankRequest;
  LOFXCreditCardStatementRequest cardRequest;
  LOFXRequest& request = bank ? static_cast<LOFXRequest&>(bankRequest) : cardRequest;
  LOFXConnectionInfo& info = request.connection.info;
  // Read only: the values are not stored back in protected form here.
  const struct {
    const char* column;
    char* out;
  } fields[] = {{"FIUrl", info.szFIUrl}, {"FIName", info.szFIName}, {"FIId", info.szFIId}, {"FIOrg", info.szFIOrg}};
  for (const auto& field : fields) {
    LString text;
    row.ReadProtectedText(field.column, text);
    CopyStringBounded(field.out, text.c_str(), kShortTextSize);
  }
  CopyStringBounded(info.szUserId, userId, sizeof info.szUserId);
  CopyStringBounded(info.szPassword, password, sizeof info.szPassword);
  CopyStringBounded(info.szBankId, routingNumber, sizeof info.szBankId);
  CopyStringBounded(info.szAccountId, accountNumber, sizeof info.szAccountId);
  SetOFXConnectionDefaults(info);

  time_t start = AddMonths(&now, -2);
  if (lastRetrieved[0]) ParseDateTime(&start, lastRetrieved, "00:00:00");
  FormatOFXDateTime(start, request.szDTStart);
  FormatOFXDateTime(now, request.szDTEnd);
  request.BuildRequest();
  out = request.connection;
  // Nothing of the password stays behind but the connection handed out.
  WipeOFXConnection(request.connection);
  return kOFXSetupReady;
}
