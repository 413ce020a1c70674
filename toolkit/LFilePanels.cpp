// The file panels: filters made into groups, the start folders, the
// extension questions of the save panel and the paths handed back.
#include "toolkit/LFilePanels.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LStandardFolders.h"
#include "toolkit/LDialog.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"

namespace {

// The handler lives in a function static, so it is built on first use and starts out empty. An
// empty handler tests false in RunPanel, which then shows the native panel.
LFilePanelHandler& TestHandler() {
  static LFilePanelHandler handler;
  return handler;
}

// Null and empty paths count as no folder. stat follows symbolic links, so a link to a folder
// passes as well.
bool FolderExists(const char* path) {
  struct stat info;
  return path && *path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Shows the owner's window when it is hidden or disabled, and runs the
// panel inside one modal section.
bool RunPanel(LNativeView parentView, LFilePanelRun* run) {
  LWindow* owner = parentView ? GetViewWindow(parentView) : nullptr;
  // A panel over a hidden or disabled window would have nothing usable to belong to, so the owner
  // is brought up first. A null parent view skips this and the panel runs without an owner.
  if (owner && owner->IsLive() && (!owner->IsEnabled() || !owner->IsVisible())) owner->Show(true);
  EnterModalState();
  // The test handler is asked inside the same modal section as the native panel, so both routes
  // enter and leave it once. Keep early returns out from between the two calls, or the modal state
  // stays entered.
  bool chosen = TestHandler() ? TestHandler()(run) : RunNativeFilePanel(parentView, run);
  LeaveModalState();
  return chosen;
}

// The groups of the filter as the panel shows them; false when the filter
// gave no groups or no types (the panel then allows every file).
struct ParsedFilter {
  std::vector<std::string> types;
  std::vector<int> indices;
  std::vector<std::string> names;
  float widest = 0;
  int defaultGroup = 0;
};

// Turns the flat lists of ParseFileFilter into one extension list per group. For "*.ofx;*.qfx"
// followed by "*.qif" the types are ofx, qfx, qif and the indices 0, 2: the first group takes
// items 0 and 1, the second item 2. A filter holding just "*.*" yields no types, so the run gets
// no groups at all.
bool GroupsOf(const ParsedFilter& parsed, LFilePanelRun* run, const char* label) {
  if (parsed.names.empty() || parsed.types.empty() || parsed.indices.empty()) return false;
  run->groupLabel = label;
  run->groupNames = parsed.names;
  run->groupTypes.clear();
  for (size_t g = 0; g < parsed.names.size(); ++g) {
    std::vector<std::string> types;
    // An index of -1 marks a group whose first pattern is every file; it gets an empty type list,
    // which still has to be pushed so that groupTypes stays parallel to groupNames.
    int start = g < parsed.indices.size() ? parsed.indices[g] : -1;
    if (start >= 0) {
      int end = static_cast<int>(parsed.types.size());
      if (g + 1 < parsed.indices.size() && parsed.indices[g + 1] >= 0) end = parsed.indices[g + 1];
      for (int i = start; i < end; ++i) types.push_back(parsed.types[static_cast<size_t>(i)]);
    }
    run->groupTypes.push_back(std::move(types));
  }
  // Groups are 1-based; 0 means that neither the caller nor the default extension picked one, and
  // the first is shown.
  run->selectedGroup = std::max(1, parsed.defaultGroup);
  return true;
}

ParsedFilter Parse(const char* filter, const char* defaultExtension, int defaultGroup) {
  ParsedFilter parsed;
  parsed.defaultGroup = defaultGroup;
  ParseFileFilter(&parsed.types, &parsed.indices, &parsed.names, defaultExtension, &parsed.defaultGroup, &parsed.widest,
                  filter);
  return parsed;
}

}  // namespace

// The length is counted in bytes of the encoded path, not in characters, and one byte of the
// buffer is kept for the closing NUL: with 260 bytes, 259 fit and 260 are refused. A null path
// counts as length 0 and passes.
bool CheckPathFits(LNativeView owner, const char* path) {
  size_t length = path ? std::strlen(path) : 0;
  if (length < kShortTextSize) return true;
  LString text;
  FormatString(text,
               "The path of the item you chose is %d bytes long, and Pursewell can only use paths of up to %d "
               "bytes. Please choose an item with a shorter name or in a folder with a shorter path.",
               static_cast<int>(length), static_cast<int>(kShortTextSize - 1));
  ShowMessageOk(owner, text.c_str(), "Path Too Long");
  return false;
}

void SetFilePanelHandlerForTesting(LFilePanelHandler handler) { TestHandler() = std::move(handler); }

void ParseFileFilter(std::vector<std::string>* fileTypes, std::vector<int>* groupIndices,
                     std::vector<std::string>* groupNames, const char* defaultExtension, int* defaultGroup,
                     float* widestName, const char* filter) {
  // The outputs stay untouched for a null or empty filter, so callers must initialise them, as
  // ParsedFilter does.
  if (!filter || !*filter) return;
  if (widestName) *widestName = 0;
  const char* wanted = defaultExtension ? defaultExtension : "";
  if (*wanted == '.') ++wanted;
  int group = 0;
  for (const char* name = filter; *name;) {
    const char* patterns = name + std::strlen(name) + 1;
    // A name with no patterns after it ends the list. The test comes before the name is stored, so
    // each stored name gets exactly one entry in groupIndices.
    if (!*patterns) break;
    ++group;
    groupNames->push_back(name);
    if (widestName) *widestName = std::max(*widestName, static_cast<float>(MeasureViewTextWidthPoints(nullptr, name)));
    bool first = true;
    // Each pass steps over "*." and takes the text up to the next ';' or the end. "*.ofx;*.qfx"
    // gives "ofx" and then "qfx"; "*.*" gives "*". Text without "*." is passed over.
    for (const char* at = std::strstr(patterns, "*."); at; at = std::strstr(at, "*.")) {
      at += 2;
      size_t length = std::strcspn(at, ";");
      std::string extension(at, length);
      at += length;
      if (extension == "*") {
        if (first) groupIndices->push_back(-1);
      } else {
        // The test for a value below 1 keeps a group the caller asked for and, once a match is
        // stored, lets the first match win. With ".qfx" as default and "*.ofx;*.qfx" as the first
        // group, the result is 1.
        if (defaultGroup && *defaultGroup < 1 && *wanted && strcasecmp(extension.c_str(), wanted) == 0)
          *defaultGroup = group;
        if (first) groupIndices->push_back(static_cast<int>(fileTypes->size()));
        fileTypes->push_back(extension);
      }
      first = false;
    }
    // A group without a pattern takes every file.
    if (first) groupIndices->push_back(-1);
    name = patterns + std::strlen(patterns) + 1;
  }
}

bool ShowChooseFolderPanel(LNativeView parentView, char path[kShortTextSize], const char* title, const char* options,
                           const char* prompt, const char* preferredFolder) {
  LFilePanelRun run;
  run.kind = kFilePanelFolder;
  run.title = title ? title : "";
  run.prompt = prompt ? prompt : "Choose";
  run.canCreateFolders = options && options[0];
  if (FolderExists(preferredFolder)) {
    run.startFolder = preferredFolder;
  } else if (FolderExists(path)) {
    // path works both ways: on entry it may name the folder to start in, and it is overwritten
    // only after a choice that fits.
    run.startFolder = path;
  } else {
    char start[kShortTextSize];
    GetDefaultBrowseFolder(start);
    run.startFolder = start;
  }
  if (!RunPanel(parentView, &run) || !CheckPathFits(parentView, run.chosenPath.c_str())) return false;
  CopyStringBounded(path, run.chosenPath.c_str(), kShortTextSize);
  return true;
}

bool ShowOpenFilePanel(LNativeView parentView, char path[kShortTextSize], const char* title,
                       char folder[kShortTextSize], const char* filter, const char* defaultExtension,
                       const char* prompt, int* group) {
  LFilePanelRun run;
  run.kind = kFilePanelOpen;
  run.title = title ? title : "";
  if (prompt) run.prompt = prompt;
  if (folder && FolderExists(folder)) {
    run.startFolder = folder;
  } else {
    // Never the folder the program happened to be started in: the user's
    // documents, or home.
    char start[kShortTextSize];
    GetDefaultBrowseFolder(start);
    run.startFolder = start;
  }
  ParsedFilter parsed = Parse(filter, defaultExtension, group ? *group : 0);
  bool hasGroups = GroupsOf(parsed, &run, "Enable:");
  // Cancelling and a path that is too long end the same way, with path, folder and group left as
  // they were.
  if (!RunPanel(parentView, &run) || !CheckPathFits(parentView, run.chosenPath.c_str())) return false;
  CopyStringBounded(path, run.chosenPath.c_str(), kShortTextSize);
  // A caller may pass one buffer as both path and folder. Storing the folder would then overwrite
  // the file path just copied, so it is skipped.
  if (folder && folder != path) PathGetFolder(folder, path);
  if (group && hasGroups) *group = run.selectedGroup;
  return true;
}

bool ShowSaveFilePanelEx(LNativeView parentView, char path[kShortTextSize], const char* title,
                         char folder[kShortTextSize], const char* filter, const char* defaultExtension, int* group) {
  LFilePanelRun run;
  run.kind = kFilePanelSave;
  run.title = title ? title : "";
  if (path && *path && folder && folder != path) {
    char suggested[kShortTextSize];
    PathGetFolder(suggested, path);
    // The folder of the suggested path takes precedence over the caller's folder. This writes to
    // the caller's buffer before the panel runs, so the change remains even when the user cancels.
    if (*suggested) CopyStringBounded(folder, suggested, kShortTextSize);
  }
  if (folder && FolderExists(folder)) run.startFolder = folder;
  // The group starts at 0 here, so the default extension alone decides which format is shown
  // first; the caller's group value is not read.
  ParsedFilter parsed = Parse(filter, defaultExtension, 0);
  bool hasGroups = GroupsOf(parsed, &run, "Format:");
  const char* extension = defaultExtension ? defaultExtension : "";
  char name[kShortTextSize] = {};
  if (path && *path) PathGetFileTitle(name, path);
  if (!*name) CopyStringBounded(name, "Untitled", sizeof name);
  run.nameField = name;
  if (*extension) {
    // The default extension may come with or without its dot: "qfx" and ".qfx" both turn
    // "Untitled" into "Untitled.qfx".
    if (*extension != '.') run.nameField += '.';
    run.nameField += extension;
  }

  bool saved = RunPanel(parentView, &run);
  // Unlike the open panel, this one reports the group even after a cancel, and 0 when the filter
  // gave no groups.
  if (group) *group = hasGroups ? run.selectedGroup : 0;
  if (!saved || !CheckPathFits(parentView, run.chosenPath.c_str())) return false;
  if (*extension) {
    char chosenExtension[kShortTextSize];
    // 3 matches neither test below, so when no question is asked the chosen path goes straight on
    // to be stored.
    int answer = 3;
    if (PathGetExtension(chosenExtension, run.chosenPath.c_str()) < 0) {
      answer = AskThreeButtons(parentView,
                               "You provided a file without an extension. Would you like to repeat the selection "
                               "so you could add one?",
                               "Selection Has No File Extension", "Repeat Selection", "Proceed Without An Extension",
                               "Cancel");
    } else if (parsed.types.size() < 2 &&
               strcasecmp(*extension == '.' ? chosenExtension : chosenExtension + 1, extension) != 0) {
      // This question comes up only when the filter names fewer than two extensions; with more, a
      // different one may be a choice among the formats. The comparison ignores case and drops the
      // dot of the chosen extension when the default has none: ".OFX" against "ofx" is equal.
      char text[kShortTextSize];
      SNPrintf(text, sizeof text,
               "You provided a file with \"%s\" extension while the default is \"%s\". Would you like to repeat "
               "the selection?",
               chosenExtension, extension);
      char use[kShortTextSize];
      SNPrintf(use, sizeof use, "Use %s", chosenExtension);
      answer = AskThreeButtons(parentView, text, "Selection Has Different File Extension", "Repeat Selection", use,
                               "Cancel");
    }
    // The panel starts over with the original path, since the refused choice has not been copied
    // into it. The nested call sets group again.
    if (answer == 1) return ShowSaveFilePanelEx(parentView, path, title, folder, filter, defaultExtension, group);
    if (answer == 2) return false;
  }
  CopyStringBounded(path, run.chosenPath.c_str(), kShortTextSize);
  if (folder && folder != path) PathGetFolder(folder, path);
  return true;
}

bool ShowSaveFilePanel(LNativeView parentView, char path[kShortTextSize], const char* title,
                       char folder[kShortTextSize], const char* filter, const char* defaultExtension) {
  int group = 0;
  return ShowSaveFilePanelEx(parentView, path, title, folder, filter, defaultExtension, &group);
}
