// Which key event the program-wide key monitor has already offered to a key
// handler, so that the key bridge of a view does not offer it a second time
// as it travels up to the window.
#pragma once

class QEvent;

void NoteKeyEventOffered(const QEvent* event);
bool WasKeyEventOffered(const QEvent* event);
