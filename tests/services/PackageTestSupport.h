// Helpers of the install-on-demand tests: archives written with libarchive
// and Ed25519 signatures made with the openssl tool.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/TestHome.h"

namespace pwtest {

// One entry of an archive the test writes.
struct Entry {
  std::string path;
  char kind = 'f';   // 'f' file, 'd' folder, 'l' symbolic link, 'h' hard link, 'c' device
  std::string data;  // a file's bytes, or a link's target
  unsigned mode = 0644;
  int64_t declared = -1;  // a file's size as the header says (-1: its bytes)
};

// Writes the entries as a gzip tar archive, or a zip archive.
inline bool WriteArchive(const std::string& path, const std::vector<Entry>& entries, bool zip = false) {
  archive* a = archive_write_new();
  if (zip) {
    archive_write_set_format_zip(a);
  } else {
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_gzip(a);
  }
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) return false;
  for (const Entry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    switch (e.kind) {
      case 'd':
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case 'l':
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.data.c_str());
        break;
      case 'h':
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.data.c_str());
        break;
      case 'c':
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_rdev(entry, makedev(1, 3));
        break;
      default:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, e.declared >= 0 ? e.declared : static_cast<int64_t>(e.data.size()));
    }
    archive_entry_set_perm(entry, e.mode);
    archive_write_header(a, entry);
    if (e.kind == 'f') {
      if (e.declared > 0) {
        std::string zeros(65536, '\0');
        for (int64_t left = e.declared; left > 0; left -= static_cast<int64_t>(zeros.size()))
          archive_write_data(a, zeros.data(), static_cast<size_t>(std::min<int64_t>(left, 65536)));
      } else {
        archive_write_data(a, e.data.data(), e.data.size());
      }
    }
    archive_entry_free(entry);
  }
  bool ok = archive_write_close(a) == ARCHIVE_OK;
  archive_write_free(a);
  return ok;
}

// The Ed25519 key pair the test signs with: the private key file and the
// public key as 64 hexadecimal digits.
struct SigningKey {
  std::string privateKey;
  std::string publicHex;
};

inline const SigningKey& TestKey(int which = 0) {
  static SigningKey keys[2];
  SigningKey& k = keys[which];
  if (k.publicHex.empty()) {
    std::string folder = MakeTempDir("key");
    k.privateKey = folder + "/key.pem";
    pwtest::RunProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", k.privateKey});
    std::string der = folder + "/pub.der";
    pwtest::RunProgram({"openssl", "pkey", "-in", k.privateKey, "-pubout", "-outform", "DER", "-out", der});
    std::string bytes = ReadFileText(der);
    static const char* kHex = "0123456789abcdef";
    for (size_t i = bytes.size() >= 32 ? bytes.size() - 32 : 0; i < bytes.size(); ++i) {
      k.publicHex += kHex[static_cast<unsigned char>(bytes[i]) >> 4];
      k.publicHex += kHex[static_cast<unsigned char>(bytes[i]) & 15];
    }
  }
  return k;
}

// Signs the file with the openssl tool into file + ".sig".
inline void Sign(const std::string& file, int which = 0) {
  pwtest::RunProgram({"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", TestKey(which).privateKey, "-in", file, "-out",
                      file + ".sig"});
}

}  // namespace pwtest
