// The preference service the program's settings live in. Each domain (the
// program's own, named after its bundle identifier, and those of other
// programs) is one text file "<domain>.conf" in the user's configuration
// folder ($XDG_CONFIG_HOME, else ~/.config), private to the user (0600).
//
// Every change is written through at once: under an exclusive lock on
// "<domain>.conf.lock", the file is read afresh (so changes made by other
// processes are kept), changed, written to a temporary file and renamed into
// place, so a reader never sees half a file. Reads use a copy kept in memory
// while the file is unchanged. Keys are kept exactly as given ("Section/Key"
// with any characters); the file holds one "key=value" line per entry with
// '\', '=', '#' and line breaks escaped by a backslash.
#pragma once

#include "foundation/LString.h"

// The file of a domain; false (and "") for a domain that cannot name a file
// (empty, or holding '/') or when there is no configuration folder.
bool GetPreferenceDomainFile(const char* domain, LString& path);

// The value of a key; false when the domain has no such key.
bool PreferenceGetValue(const char* domain, const char* key, LString& value);

// Sets the key's value, or removes the key when value is null, and writes
// the domain's file. False when the file could not be written (the stored
// values are then as they were).
bool PreferenceSetValue(const char* domain, const char* key, const char* value);

// Every key of the domain (in a stable order while nothing changes); false
// when the domain's file exists but cannot be read.
bool PreferenceGetKeyList(const char* domain, LStringList& keys);
