// The windows of the product services: their questions as message boxes, a
// record the user reads whole before sending (the crash record), the
// progress window of their long work, and the Help menu's version check
// with its progress and result boxes.
//
// Not here: what the services do (LCrashDetection, LVersionCheck); these
// only show it.
#pragma once

#include <cstddef>

#include "services/LCrashDetection.h"
#include "services/LVersionCheck.h"
#include "toolkit/LNativeHandles.h"
#include "toolkit/LProgressDialog.h"

// Control ids of the record window.
constexpr int kIdRecordHeading = 101;
constexpr int kIdRecordText = 102;

// Shows the service's message: a message box, or for a whole-text message
// the record window. The index of the button chosen.
size_t ShowServiceMessageWindow(const LServiceMessage& message);
// Runs the work inside a progress window with the title; its result.
LTaskResult RunServiceTaskWindow(const char* title, const LServiceWork& work);
// Makes the product services show their questions and progress in windows.
void InstallServiceWindows();

// The progress window of the version check: its run fetches the version
// file into the info.
class LVersionCheckProgressDialog : public LProgressDialog {
 public:
  explicit LVersionCheckProgressDialog(LVersionInfo* info) : LProgressDialog("Checking for Updates"), pInfo(info) {}
  LTaskResult RunTask() override;

  LVersionInfo* pInfo;                // the caller's, filled by the run
  LTaskResult nResult = kTaskFailed;  // FetchVersionInfo's status; failed until it ran
};

// The Help menu's check for a newer version over the view: the progress
// window, then "No Version Information", "Updated Version Available" (its
// "View" opens the version's https information page) or "Version Current".
void CheckForUpdates(LNativeView parentView);
// The answer of the start-up gate: the newest version, from the cache or
// fetched silently. kTaskDone with the version, else the fetch's result.
LTaskResult GetLatestVersionSilently(double* version);
