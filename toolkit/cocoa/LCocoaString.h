// Text at the boundary between the toolkit (UTF-8 C strings) and the native
// side (QString).
#pragma once
#include <QString>

#include "foundation/LString.h"

// Every C string the toolkit hands to the native side: UTF-8; when the text
// is not valid UTF-8, the text without its damaged tail (at most 259 bytes);
// else the Mac OS Roman reading; NULL gives the empty string.
QString MakeNSString(const char* text);

// Copies the UTF-8 form of a native string into a buffer of the given size:
// at most size - 1 bytes and a NUL (nothing for size 0).
void CopyNSStringToBuffer(const QString& text, char* buffer, int size);
// Assigns the UTF-8 form of a native string to a heap string.
void AssignNSString(const QString& text, LString* out);

// A menu item's text for the native menu, which takes '&' as the mark of a
// keyboard mnemonic: every '&' doubled, so that "Wages & Salary" shows as
// typed. MenuItemTitle reads such a text back as the title it shows.
QString MenuItemText(const QString& title);
QString MenuItemTitle(const QString& text);

// A tooltip's text for Qt, which shows a tooltip as rich text when its first
// line looks like markup (a tag, or "&lt;"): such a text is escaped and kept
// in a paragraph that keeps its spaces and line breaks, so that every tooltip
// shows as typed and none holds a link. Other texts are left as they are.
QString ToolTipText(const QString& text);
// A window title for Qt, which takes "[*]" as the place of the unsaved-changes
// mark and drops it: each one doubled, so that the title shows as typed.
QString WindowTitleText(const QString& title);
