// The base64 decoder over any text, and the round trip: whatever it decodes
// encodes and decodes again to the same bytes, and any bytes encoded (with
// every combination of flags) decode back to themselves.
#include <cstdlib>
#include <cstring>

#include "foundation/LCodecs.h"
#include "fuzz/FuzzSupport.h"

namespace {

void CheckRoundTrip(const uint8_t* bytes, size_t n, uint32_t flags) {
  LString encoded;
  Base64EncodeToString(bytes, n, encoded, flags);
  LDataBuffer decoded;
  const uint64_t got = Base64Decode(encoded.c_str(), encoded.nLength, decoded);
  if (got != n || (n && std::memcmp(decoded.pData, bytes, n) != 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LDataBuffer decoded;
  const uint64_t n = Base64Decode(reinterpret_cast<const char*>(data), size, decoded);
  if (n) CheckRoundTrip(decoded.pData, n, 0);
  for (uint32_t flags = 0; flags < 4; ++flags) CheckRoundTrip(data, size, flags);
  char fixed[kShortTextSize];
  Base64EncodeFixed(data, size, fixed, 0);
  if (std::strlen(fixed) >= kShortTextSize) std::abort();
  return 0;
}
