// Which key event the program-wide key monitor has already offered to a key
// handler, so that the key bridge of a view does not offer it a second time
// as it travels up to the window.
#pragma once

class QEvent;
class QWidget;

// The key events of the view's window reach the view's key handler (one
// watcher per view, owned by it).
void WatchViewKeys(QWidget* view);

void NoteKeyEventOffered(const QEvent* event);
bool WasKeyEventOffered(const QEvent* event);
