// The addresses of the maker's web pages and the query that tells the
// maker's site which product, version and installation a visit comes from,
// with a few usage figures; the installation id and referral data they
// carry; the private-address class; and the form POST of user comments.
//
// Every value that comes from the settings is percent-encoded into the
// query. An address of a service whose host is not configured is the empty
// text (see LServiceEndpoints.h).
#pragma once

#include <cstdint>
#include <ctime>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"

constexpr const char* kProductName = "Pursewell";
// The program's version, as the build gives it (project(VERSION) of the top
// CMakeLists.txt): its text ("7.00") and the same in hundredths (700).
extern const char kProductVersion[];
extern const int kProductVersionHundredths;

// "https://<web host>/<name>.html": the product web host for a name that
// starts with '+' (dropped), else the company web host; cut at 259
// characters; empty when the host is not configured.
void MakeWebPageURL(char out[kShortTextSize], const char* pageName);
// "https://<company web host>/kb/<article>.html", or empty.
void MakeKnowledgeBaseURL(char out[kShortTextSize], int article);

// "&<key>=" and the value percent-encoded.
void AppendQueryValue(LString& text, const char* key, const char* value);

// "?software=Pursewell&appname=Pursewell&version=7.00MAC&appbits=64&base=
// personalfinance&domain=qxvsoftware", then "&ref=" (when set), "&instby=",
// "&iid=", "&help=", "&osver=" and "&svar=" (when set).
void AppendProductQuery(LString& text);
// The usage sample, then "&daysusedprogram=" (when above 0) and
// "&usedkeys=" (when set).
void AppendUsageParameters(LString& text);
// "&days=%d&runs=%d" with the day count and Settings/Runs + 1.
void AppendDaysAndRunsParameters(LString& text, int days);
// "&instsvar=" with Software/InstallerSVar when it is set.
void AppendInstallerSVarParameter(LString& text);
// "&osclass=2&ipprivclass=" and the private-address class.
void AppendNetworkClassParameters(LString& text);
// "&refdata=" with GetRefDataEncoded when it is not empty.
void AppendRefDataParameter(LString& text);

// The whole days since Settings/InstallDateFirst, rounded to the nearest
// day; false and 0 when that setting is 0 or absent.
bool GetDaysSinceFirstInstall(int* days, time_t now = time(nullptr));
// Software/IID; made by MakeInstallId first when it is empty.
void GetInstallationId(char out[kShortTextSize]);
// Stores a new installation id in Software/IID: 8 random bytes in base64
// (12 characters) with every '+' and '/' turned into '0'.
void MakeInstallId();
// Software/RefData with every byte but letters, digits and - . _ ~ !
// percent-encoded; true when the result is not empty.
bool GetRefDataEncoded(LString& text);

// The class of a private IPv4 address (network byte order) by its first
// byte: "A" for 1 to 126, "B" for 128 to 191, "C" for 192 to 223, else "".
const char* GetPrivateAddressClass(uint32_t address);

// Sends the form to the address as an HTTP/1.0 POST over TLS and reads the
// reply's status line within the time-out. Only https addresses of a
// configured service host are used: any other gives kTaskFailed before any
// connection. kTaskDone when the reply is 2xx, kTaskStopped, kTaskFailed.
LTaskResult PostFormToURL(LTaskContext& task, const char* url, const char* form, uint32_t timeout);
