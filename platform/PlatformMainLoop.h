// The main thread's event loop: deliveries from other threads, and pumping
// the loop while main-thread code waits.
#pragma once

#include <cstdint>
#include <functional>

// Makes sure the process has its application object, creating a plain
// (windowless) one when there is none. Call it on the main thread, before any
// thread posts to the main thread. A program with windows creates its
// windowing application object itself, before this is ever called.
void PlatformEnsureApplication();

// True on the thread that runs the main event loop (the process's first
// thread while no application object exists).
bool PlatformIsMainThread();

// Queues fn to run on the main thread on a later pass of its event loop;
// deliveries run in the order they were queued, whichever thread queued
// them. False (and nothing queued) when there is no application object.
bool PlatformPostToMainThread(std::function<void()> fn);

// Main thread only. Handles every event that is waiting now, without waiting
// for more. While a modal window is up, user input aimed at the windows it
// blocks is discarded by the application object.
void PlatformDispatchPendingEvents();

// Main thread only. Runs the main event loop until it has handled what was
// waiting or what arrives first (an event, a timer, a queued delivery, or one
// of the descriptors becoming readable), or until ms have passed (ms < 0: no
// limit; 0: only what is waiting now). True when the time ran out.
bool PlatformRunMainLoopOnce(int64_t ms, const int* fds = nullptr, int fdCount = 0);

// ---- Timers of the main event loop ----
//
// A timer calls its procedure on the main thread with itself and its user
// data: first after the fire delay, then every interval (0: only once). Main
// thread only; the times are in seconds.
struct LEventLoopTimer;
using EventLoopTimerRef = LEventLoopTimer*;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);

// Installs a timer; null without an application object or procedure.
EventLoopTimerRef InstallEventLoopTimer(double fireDelay, double interval, EventLoopTimerProcPtr proc, void* userData);
// Removes the timer and frees it; also safe inside its own procedure.
void RemoveEventLoopTimer(EventLoopTimerRef timer);
// The timer fires next after nextFire seconds from now (also when it had
// fired and was idle), then again every interval.
void SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, double nextFire);
