// The maker's web services as settings: each service's host ("name" or
// "name:port") is a value of the preference section "Services", empty by
// default. An empty or malformed host turns its service off: no address is
// made for it and no connection is ever attempted. Every address made here
// is https.
#pragma once

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"

// The maker's hosts, by kind.
enum LServiceHost : int {
  kServiceCompanyWeb = 0,    // company pages, knowledge base, bug page
  kServiceProductWeb = 1,    // the product's own pages
  kServiceScript = 2,        // scripts: referral data, comment report
  kServiceHelp = 3,          // online help pages
  kServiceCrashReport = 4,   // crash-report upload
  kServiceNotification = 5,  // notification feed
  kServiceVersion = 6,       // version file
  kServiceForum = 7,         // the product's forum
  kServiceShare = 8,         // a social network's status-update page
};
constexpr int kServiceHostCount = 9;

// The preference section and the key of each host.
constexpr const char* kServicesSection = "Services";
const char* GetServiceHostKey(LServiceHost kind);

// Paths of the services.
constexpr const char* kVersionFilePath = "/versions/pursewell_mac.txt";
constexpr const char* kCrashUploadPath = "/minidumpupload";
constexpr const char* kBugPagePath = "/software/bug.html";
constexpr const char* kCommentReportPath = "/cgi-bin/report.exe";

// The configured host of the service; false (and the empty text) when it
// is off.
bool GetServiceHost(LServiceHost kind, char out[kShortTextSize]);
// "https://<host><path>"; false (and the empty text) when the service is
// off or the address would not fit.
bool MakeServiceURL(LServiceHost kind, const char* path, char out[kShortTextSize]);
// True when the address is https and names a host that is configured for
// one of the services.
bool IsConfiguredServiceURL(const char* url);
// True when the text starts with "https://" and names a host.
bool IsHttpsURL(const char* url);

class LSocketConnection;

// Connects over TLS to the host of an address that IsConfiguredServiceURL
// accepts and gives its host text and path ("/" when none); any other address
// gives kTaskFailed before any connection. Statuses of net/LSocket.h.
LTaskResult ConnectToService(LTaskContext& task, const char* url, LSocketConnection& connection,
                             char hostText[kShortTextSize], char path[kShortTextSize], uint32_t budget);
// Reads the reply's status line: kTaskDone with the HTTP status code,
// kTaskFailed when the line does not come or is not one.
LTaskResult ReadServiceStatus(LTaskContext& task, LSocketConnection& connection, int* status, uint32_t budget);
