// The background and error-report e-mail thread objects (LEmailThreads.h).
#include "net/LEmailThreads.h"

#include "foundation/LLogFile.h"

LBackgroundEmailThread* g_pBackgroundEmailThread = nullptr;
LErrorEmailThread* g_pErrorEmailThread = nullptr;

LBackgroundEmailThread::LBackgroundEmailThread() { idleSignal.Signal(); }

LBackgroundEmailThread::~LBackgroundEmailThread() {
  // Run may not outlive the members it waits on.
  StopAndWait();
  LAutoLock hold(queueLock);
  arrQueued.clear();
  arrSent.clear();
}

void LBackgroundEmailThread::ReportError(const char* text) { LogPrintf("Sending Email: %s", kLogError, text); }

void LBackgroundEmailThread::SetStatusText(const char* text, int) { LogPrintf("Sending Email: %s", kLogNormal, text); }

void LBackgroundEmailThread::Run() { WaitForever(); }

LErrorEmailThread::LErrorEmailThread() = default;

LErrorEmailThread::~LErrorEmailThread() { StopAndWait(); }

void LErrorEmailThread::Run() { WaitForever(); }
