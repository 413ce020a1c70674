// Wiping secrets from memory (LSecretWipe.h), through OpenSSL's cleanse.
#include "datastore/LSecretWipe.h"

#include <openssl/crypto.h>

void WipeSecret(void* data, size_t size) {
  if (data && size) OPENSSL_cleanse(data, size);
}

void WipeString(LString& text) {
  if (text.pBuffer) WipeSecret(text.pBuffer, text.nCapacity);
  text.Clear();
}
