// The version check and the days-used counter: the version file of the
// maker's version host ("version=", "info=" and "download=" values, each
// ending at the next '&'), the newer-version cache Settings/NewerVersion
// (the version times 100), and Settings/DaysUsedProgram, the number of
// local dates on which the program was used.
//
// The version file is fetched over https from the configured version host
// only; without one no request is made and the check fails.
#pragma once

#include <ctime>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "services/LWebLinks.h"

// This program's version (kProductVersionHundredths / 100).
inline const double kOwnVersionNumber = kProductVersionHundredths / 100.0;

struct LVersionInfo {
  double dVersion = 0;                   // the latest version
  char szInfoURL[kShortTextSize] = {};   // its information page (https only)
  char szDownload[kShortTextSize] = {};  // required, otherwise unused
};

// Reads the three values in their order from the reply: kTaskDone when all
// were found, kTaskFailed when one is missing or empty. An information address
// that is not https is dropped (the answer stands).
LTaskResult ParseVersionInfo(const char* reply, LVersionInfo& info);
// Fetches and parses the version file: kTaskDone, kTaskStopped, kTaskFailed
// (also when no version host is configured).
LTaskResult FetchVersionInfo(LTaskContext& task, LVersionInfo& info);
// The latest version: from the cache when allowed and it holds a version above
// this one (no request then), else fetched and cached. kTaskDone with the
// version, else the fetch's status (the version from the cache or 0).
LTaskResult GetLatestVersion(LTaskContext& task, double* version, bool useCached);
// Counts today once: DaysUsedProgram grows by one on each local date.
void UpdateDaysUsed(time_t now = time(nullptr));
