// Wiping secrets (a password, a request or reply that carries one) from
// memory once they are no longer needed, in a way the compiler cannot
// leave out.
#pragma once

#include <cstddef>

#include "foundation/LString.h"

// Overwrites the bytes.
void WipeSecret(void* data, size_t size);
// Wipes the text's whole buffer and leaves it empty.
void WipeString(LString& text);
