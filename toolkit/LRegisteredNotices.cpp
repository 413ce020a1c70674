// The registered notices of the about box.
#include "toolkit/LRegisteredNotices.h"

#include <string>
#include <vector>

namespace {

// Holds pairs of texts in one list for the whole process; RegisterNotice adds to it and
// AppendRegisteredNotices joins them in order of registration.
struct NoticeEntry {
  std::string textA;
  std::string textB;
};

// Created on first use, freed at exit.
std::vector<NoticeEntry>& Notices() {
  // Being local, the list is ready even for a static initializer elsewhere that registers a
  // notice.
  static std::vector<NoticeEntry> notices;
  return notices;
}

void AppendNotice(LString* out, const std::string& text) {
  if (!out || text.empty()) return;
  if (!out->IsEmpty()) out->Append("\r\n\r\n===================\r\n\r\n");
  out->Append(text.c_str());
}

}  // namespace

void AppendRegisteredNotices(LString* textA, LString* textB) {
  for (const NoticeEntry& entry : Notices()) {
    AppendNotice(textA, entry.textA);
    AppendNotice(textB, entry.textB);
  }
}

void RegisterNotice(const char* textA, const char* textB) {
  Notices().push_back({textA ? textA : "", textB ? textB : ""});
}
