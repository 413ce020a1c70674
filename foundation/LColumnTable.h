// A table of list columns as data: what a report, a list window or a
// printed page shows in each column. Engines describe their columns with it
// without depending on the window toolkit, which lays the table out.
#pragma once

#include <cstdint>

// One column description; arrays of them end with an entry whose title is
// null (an empty title is a real column).
struct LVColDynamicGlobal {
  const char* title;
  int width;           // in characters
  uint64_t alignment;  // 0 left, 1 right, 2 centre
  bool stretch;        // takes a share of the width the fixed columns leave
};
