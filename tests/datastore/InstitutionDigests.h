// Digests of institution addresses made by the openssl tool, as an attacker
// who can write the book makes them: with the user's own key (what the
// program must store), with a key of their own, and with the salt every copy
// of earlier versions shared.
#pragma once

#include <string>
#include <vector>

#include "datastore/LInstitutionKey.h"
#include "testsupport/TestHome.h"

namespace pwtest {

// The addresses as the digest covers them: each one and a NUL after it.
inline std::string DigestInput(const std::vector<std::string>& urls) {
  std::string bytes;
  for (const std::string& url : urls) bytes.append(url).append(1, '\0');
  return bytes;
}

// HMAC-SHA-256 of the addresses with the key in hexadecimal.
inline std::string KeyedDigest(const std::string& hexKey, const std::vector<std::string>& urls) {
  return RunProgram({"openssl", "dgst", "-sha256", "-mac", "HMAC", "-macopt", "hexkey:" + hexKey, "-r"}, nullptr,
                    DigestInput(urls))
      .substr(0, 64);
}

// The user's key as its file holds it (64 hexadecimal digits), "" when the
// file is missing.
inline std::string UserKeyHex() { return ReadFileText(GetInstitutionKeyPath()).substr(0, 64); }

// The digest earlier versions stored: SHA-256 over each address followed by
// the salt that every copy shared.
inline std::string SharedSaltDigest(const std::vector<std::string>& urls) {
  std::string bytes;
  for (const std::string& url : urls) bytes.append(url).append("PwBankUrlSalt");
  return RunProgram({"openssl", "dgst", "-sha256", "-r"}, nullptr, bytes).substr(0, 64);
}

// Another process's change to the book around one of the program's writes.
struct Tampering {
  const char* what;
  std::string plant;    // run by the sqlite3 tool before the write
  std::string removal;  // run after it; "" for nothing
};

}  // namespace pwtest
