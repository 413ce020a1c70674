// What the fuzz targets share: the entry points every target defines, and
// files in a private temporary home.
//
// Each target is built twice: with libFuzzer by scripts/fuzz (clang), and
// with FuzzCorpusMain.cpp into a program that runs the target once over
// every file of its corpus, as a regression test of the normal build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Targets that write files keep them in the tests' temporary home
// (testsupport/TestHome.h), which HOME and the XDG folders point into.

// The bytes as a NUL-terminated text (a NUL inside ends the text there).
inline std::string FuzzText(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size).c_str();
}

// Writes the bytes to a file of that name in the temporary home; returns its
// path.
std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size);
