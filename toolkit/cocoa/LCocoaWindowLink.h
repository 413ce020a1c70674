// The link from a control to its LWindow: a control keeps a raw pointer to
// its window and drops it when the window's view announces that the window
// object is going away ("LMacWindowDestroyNotification"), so that nothing is
// ever sent to a window object that no longer exists.
#pragma once
#include <QWidget>
#include <functional>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"

// Runs detach (which clears the control's window pointer) when the window's
// view is torn down; nothing for a window without a view. The registration
// ends with the control.
inline void DetachOnWindowDestroy(QObject* control, LWindow* window, std::function<void()> detach) {
  if (window && window->hView)
    LCocoaNotificationCenter::addObserver(control, kLMacWindowDestroyNotification, window->hView,
                                          [detach = std::move(detach)](QObject*) { detach(); });
}
