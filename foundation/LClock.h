// The program's one clock: every reading of the time of day that a test may
// need to fix (the schedules' today, the start-up gate and its run
// statistics, the notifications' due times, the log's lines) asks it, and
// tests set its stand-in in one place.
#pragma once

#include <ctime>

// The current time: the system's, or the stand-in a test set.
time_t ClockNow();

// Tests only: the clock ClockNow answers from (null restores the system's).
// Safe to call while other threads read the clock.
void SetClockForTesting(time_t (*now)());
