// The shared settings file SharedSettings.xml in the program's "Shared" data
// folder: settings that the installer, the program and the maker's other
// programs read alike. Each section is a top-level element holding one empty
// element per key, the value in its "value" attribute:
//
//   <Settings>
//   	<RelatedRuns value="3"/>
//   </Settings>
//
// There is no cache: a lookup loads the whole file, and a change loads,
// changes and rewrites it, so every lookup sees what the last writer saved.
// A change holds an exclusive lock on the file from its load to its
// rewrite, so two writers never lose each other's changes; the lock is
// taken without waiting, and a writer that finds the file locked gives up.
// The file is replaced whole (a temporary copy renamed into place), so no
// reader ever sees half a file.
#pragma once

#include "foundation/LString.h"

struct LXMLNode;

// The path of SharedSettings.xml; its folder is created when missing.
void GetSharedSettingsPath(char out[kPathSize]);
// Reads the file into the root's children; the root gets the preserve-space
// flag, so texts inside the file are kept as they are. A missing file reads
// as empty and a malformed one as far as it could be read. False only when
// the file exists but could not be read at all (then nothing may be saved
// over it).
bool LoadSharedSettings(LXMLNode* root);
// Writes every top-level node into the file under an exclusive lock taken
// without waiting. False when the file is locked by another writer or could
// not be written (it is then left as it was).
bool SaveSharedSettings(const LXMLNode* root);
// The "value" attribute of the key element in the first section element of
// that name (an attribute without text gives ""), else the default; cut at
// 259 bytes.
void GetSharedSetting(const char* section, const char* key, const char* def, char out[kShortTextSize]);
// Sets the "value" attribute of the key element, adding the section at the
// end of the file and the key at the end of its section when missing, and
// saves the file, all under the file's lock. False when nothing was saved
// (the file is locked by another writer, or exists and cannot be read).
bool SetSharedSetting(const char* section, const char* key, const char* value);
