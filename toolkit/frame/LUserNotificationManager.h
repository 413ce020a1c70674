// Desktop notifications of the main window: at most one at a time, taken
// away after its time-out; a click on it reports to the window's
// OnNotificationClicked, a dismissal to its OnNotificationDismissed. They go
// through the desktop's notification service (the freedesktop.org service
// on the session bus) when one runs; without one nothing is shown.
#pragma once
#include <cstdint>

class LMainWindow;
class LUserNotificationManager;

// The manager of the window (never null); release it before the window goes.
LUserNotificationManager* CreateUserNotificationManager(LMainWindow* window);
// Takes the current notification away and frees the manager; null is allowed.
void ReleaseUserNotificationManager(LUserNotificationManager* manager);
// Takes the current notification away, then shows this one for the time-out
// (seconds); false when no notification service runs.
bool SendUserNotification(LUserNotificationManager* manager, const char* text, const char* title, const char* subtitle,
                          int timeoutSeconds);
// The service's id of the current notification; 0 when none.
uint32_t GetCurrentNotificationId(LUserNotificationManager* manager);
// How many notifications the program has numbered.
uint64_t GetNotificationCount();
