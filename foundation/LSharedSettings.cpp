// The shared settings file SharedSettings.xml of the Shared data folder
// (LSharedSettings.h).
#include "foundation/LSharedSettings.h"

#include "foundation/LFile.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LTaskContext.h"
#include "foundation/LXML.h"

void GetSharedSettingsPath(char out[kPathSize]) {
  char folder[kPathSize];
  GetAppDataSubfolder("Shared", folder);
  out[0] = '\0';
  if (!*folder) return;
  if (!FileExists(folder)) MakeDirectoryPath(folder);
  PathJoinWhole(out, kPathSize, folder, "SharedSettings.xml");
}

bool LoadSharedSettings(LXMLNode* root) {
  char path[kPathSize];
  GetSharedSettingsPath(path);
  root->bPreserveSpace = true;
  LSimpleTaskContext context;
  char error[kShortTextSize] = "";
  // A file that exists but cannot be read must not be replaced by the few
  // settings a writer is about to add.
  return LoadXMLFile(root, &context, path, error) != kTaskFailed || !FileExists(path);
}

namespace {

// The file's text: every top-level node in order.
void SharedSettingsText(const LXMLNode* root, LString& text) {
  text.Clear();
  text.BoundedBegin();
  for (const LXMLNode* node = root->pFirstChild; node; node = node->pNext) WriteXML(node, text, 0);
}

}  // namespace

bool SaveSharedSettings(const LXMLNode* root) {
  char path[kPathSize];
  GetSharedSettingsPath(path);
  LString text;
  SharedSettingsText(root, text);
  // The lock is taken without waiting: a file another writer holds is left to it.
  return ReplaceFileLocked(path, text.c_str(), text.nLength, 0);
}

void GetSharedSetting(const char* section, const char* key, const char* def, char out[kShortTextSize]) {
  LXMLNode root;
  LoadSharedSettings(&root);
  const char* value = def;
  const LXMLNode* sectionNode = root.FindChild(section);
  const LXMLNode* keyNode = sectionNode ? sectionNode->FindChild(key) : nullptr;
  if (keyNode) value = GetXMLAttributeText(keyNode->mapAttributes, "value", def);
  CopyStringBounded(out, value, kShortTextSize);
}

bool SetSharedSetting(const char* section, const char* key, const char* value) {
  char path[kPathSize];
  GetSharedSettingsPath(path);
  // The file is read, changed and replaced under one lock, so that a change
  // another writer makes meanwhile is not lost; the lock is taken without
  // waiting, as for SaveSharedSettings.
  return UpdateFileLocked(path, 0, [&](LString& content) {
    LXMLNode root;
    root.bPreserveSpace = true;
    LSimpleTaskContext context;
    char error[kShortTextSize] = "";
    // A file that cannot be read must not be replaced by the few settings
    // a writer is about to add.
    if (ParseXMLFileBytes(&root, &context, content, error) == kTaskFailed) return false;
    LXMLNode* sectionNode = root.FindChild(section);
    if (!sectionNode) sectionNode = root.AppendElement(section);
    LXMLNode* keyNode = sectionNode->FindChild(key);
    if (!keyNode) keyNode = sectionNode->AppendElement(key);
    keyNode->SetAttribute("value", value);
    SharedSettingsText(&root, content);
    return true;
  });
}
