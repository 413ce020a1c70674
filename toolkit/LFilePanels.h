// The file panels: choose a folder, open one file, save one file. Each runs
// application-modally over the window of a parent view inside the program's
// modal section and hands paths back in 260-byte buffers; a path that does
// not fit is refused with a message, never cut. Filters have the two-string
// form: a group name and its patterns ("*.ofx;*.qfx"; "*.*" is every file),
// each ended by a NUL, the list ended by an empty string.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

struct LFilePanelRun;

// options[0] nonzero: the user may create folders; a null prompt: "Choose".
bool ShowChooseFolderPanel(LNativeView parentView, char path[kShortTextSize], const char* title, const char* options,
                           const char* prompt, const char* preferredFolder);
// group: in, the group shown first (1-based, 0 none); out, the group chosen.
bool ShowOpenFilePanel(LNativeView parentView, char path[kShortTextSize], const char* title,
                       char folder[kShortTextSize], const char* filter, const char* defaultExtension,
                       const char* prompt, int* group);
bool ShowSaveFilePanelEx(LNativeView parentView, char path[kShortTextSize], const char* title,
                         char folder[kShortTextSize], const char* filter, const char* defaultExtension, int* group);
bool ShowSaveFilePanel(LNativeView parentView, char path[kShortTextSize], const char* title,
                       char folder[kShortTextSize], const char* filter, const char* defaultExtension);

// True when the path fits a 260-byte buffer. A path that does not is never
// cut (the cut path would name another file): the user is told with a
// message over the owner view and the answer is false.
bool CheckPathFits(LNativeView owner, const char* path);

// The groups of a filter: every extension of every group in order (without
// "*.", every-file patterns left out); per group the index of its first
// extension, or -1 when its first pattern is every file; the group names;
// the width in points of the widest name in the label font; and, unless
// *defaultGroup is already 1 or more, the first group (1-based) holding the
// default extension (compared ignoring case and a leading '.').
void ParseFileFilter(std::vector<std::string>* fileTypes, std::vector<int>* groupIndices,
                     std::vector<std::string>* groupNames, const char* defaultExtension, int* defaultGroup,
                     float* widestName, const char* filter);

// Tests answer the panels without showing them: the handler gets what the
// panel would show and fills in the answer (true: the user chose). An empty
// handler shows the panels again.
using LFilePanelHandler = std::function<bool(LFilePanelRun* run)>;
void SetFilePanelHandlerForTesting(LFilePanelHandler handler);
