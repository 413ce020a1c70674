// The OFX SGML reader over any text, and the lookups a statement import
// makes over the tree.
#include <string>

#include "foundation/LSGML.h"
#include "fuzz/FuzzSupport.h"

namespace {

void Walk(const LSGMLNode* node) {
  char text[kShortTextSize];
  for (; node; node = node->pNext) {
    if (!node->szName) continue;
    for (const char* name : {"CODE", "TRNAMT", "NAME", "STMTTRN"}) {
      node->GetChildText(name, "", text);
      node->GetChildInt(name, 0);
      node->GetChildDouble(name, 0);
      for (LSGMLChildIterator it(node, name); it.pCur; it.Next()) {
      }
    }
    Walk(node->pFirstChild);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = FuzzText(data, size);
  LSGMLNode root;
  LSGMLParser parser(text.c_str());
  root.ParseContent(parser);
  Walk(root.pFirstChild);
  return 0;
}
