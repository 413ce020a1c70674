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
