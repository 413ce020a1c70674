// Notices that parts of the program register for the about box: each entry
// gives two texts, gathered into two strings when the about box opens (it
// shows its extra tabs only for texts it received). The list lives for the
// whole run; this program registers no entries of its own.
#pragma once
#include "foundation/LString.h"

// Appends each registered entry's non-empty first text to textA and its
// non-empty second text to textB, each after a separator line when the string
// is not empty. Null strings are skipped.
void AppendRegisteredNotices(LString* textA, LString* textB);
// Adds an entry (the texts are copied; null counts as empty).
void RegisterNotice(const char* textA, const char* textB);
