// The XML reader over any text, from memory and from a file (UTF-16 and
// byte-order marks included), the node helpers over the tree, and the writer
// over what was read; what the writer wrote is read again.
#include <string>

#include "foundation/LTaskContext.h"
#include "foundation/LXML.h"
#include "fuzz/FuzzSupport.h"
#include "testsupport/TestHome.h"

namespace {

void Walk(const LXMLNode* node) {
  char text[kShortTextSize];
  for (; node; node = node->pNext) {
    node->GetText();
    if (!node->szName) continue;
    GetXMLAttributeText(node->mapAttributes, "value", "");
    if (node->pFirstChild && node->pFirstChild->szName) {
      node->GetChildText(node->pFirstChild->szName, "", text);
      node->GetChildDouble(node->pFirstChild->szName, 0);
      LXMLChildIterator it;
      for (bool more = it.Start(node, node->pFirstChild->szName); more; more = it.Next()) {
      }
    }
    Walk(node->pFirstChild);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pwtest::TestHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = FuzzText(data, size);
  LXMLNode root;
  char error[kShortTextSize] = "";
  ParseXMLString(&root, text.c_str(), error);
  Walk(root.pFirstChild);
  LString written, flat;
  for (const LXMLNode* n = root.pFirstChild; n; n = n->pNext) {
    WriteXML(n, written, 0);
    WriteXML(n, flat, -1);
  }
  LXMLNode again;
  error[0] = '\0';
  ParseXMLString(&again, written.c_str(), error);

  const std::string path = WriteFuzzFile("input.xml", data, size);
  LXMLNode loaded;
  LSimpleTaskContext context;
  error[0] = '\0';
  LoadXMLFile(&loaded, &context, path.c_str(), error);
  return 0;
}
