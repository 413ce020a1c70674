// The user's own key of the institutions' address digest (Variables
// "HSFIUL"): random bytes made at first use in a file of the user's
// configuration folder, outside the data file and its backups, so that
// whoever can write a book cannot compute a digest that passes for it.
#pragma once

#include <cstddef>
#include <string>

// The key's length in bytes.
constexpr size_t kInstitutionKeySize = 32;

// The key file: "com.qxvsoftware.pursewell.institutions.key" in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config); "" when no home
// folder is known. The file holds the key as 64 lower-case hexadecimal
// digits and a line end, readable by its owner only.
std::string GetInstitutionKeyPath();

// The user's key. A missing file is made with a fresh random key (the
// folder too, when missing): written whole under another name and then
// given its own name, never over a key another copy of the program made
// meanwhile. A file whose text is not a key is replaced by a fresh one; so
// is one that is not a regular file owned by the user with no permission
// beyond 0600 (a link, a folder, a file others may read), which is never
// read and is logged.
// False when there is no key and none can be made (no home folder, a
// folder that cannot be written, no random bytes).
bool GetInstitutionKey(unsigned char key[kInstitutionKeySize]);
