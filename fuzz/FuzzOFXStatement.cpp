// The statement reader over any bytes: the character set and the cut at
// "<OFX>", both markup passes and the walk, and the amount and date parsers
// on every line's texts. Every line read must carry either a sound amount
// and date or an error.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/import/LOFXStatement.h"
#include "foundation/LDateTime.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LString text;
  PrepareStatementText(reinterpret_cast<const char*>(data), size, text);
  LRegionalOptions options;
  LOFXStatement statement;
  char error[kShortTextSize];
  ReadOFXStatement(options, text.c_str(), statement, error);
  for (const LOFXStatementLine* line = statement.lstLines.pHead; line; line = line->pNext) {
    const bool sound = line->szError[0] == '\0';
    if (sound && (std::strlen(line->szDate) != 10 || line->nAmount >= kMoneyLimit || line->nAmount <= -kMoneyLimit))
      std::abort();
  }
  const std::string bytes = FuzzText(data, size);
  int64_t amount = 0;
  ParseOFXAmount(bytes.c_str(), 2, &amount);
  ParseOFXDateTime(bytes.c_str());
  return 0;
}
