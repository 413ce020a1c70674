// What the fuzz targets share: the input written to a file in the test
// home (FuzzSupport.h).
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

#include "testsupport/TestHome.h"

std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = pwtest::TestHome() + "/" + name;
  if (!pwtest::WriteFileText(path, std::string(reinterpret_cast<const char*>(data), size))) std::abort();
  return path;
}
