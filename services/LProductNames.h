// The maker's programs by product key: the application name, the folder of
// its pages on the maker's web host and the prefix of its install-on-demand
// archive.
#pragma once

#include "foundation/LString.h"

// One row of the product name table.
struct LProductName {
  const char* szKey;            // the short key the suite tables use
  const char* szAppName;        // the application's name
  const char* szWebFolder;      // folder of its pages on the web host
  const char* szInstallerName;  // prefix of its install-on-demand archive
};

// The table: 29 rows, searched in order with exact comparison.
constexpr int kProductNameCount = 29;
extern const LProductName ProductNameTable[kProductNameCount];

// The application name of the first row with the key, else the key itself.
const char* GetProductAppName(const char* key);
// The web folder of the first row with the application name, else the name
// lower-cased.
void GetProductWebFolder(char out[kShortTextSize], const char* appName);
// The installer short name of the first row with the application name,
// else the name lower-cased.
void GetProductInstallerName(char out[kShortTextSize], const char* appName);
// Whether the application tree of the key's application name is installed
// (FindInstalledProduct: under ~/.local/lib, else FindApplicationBundle).
bool IsProductInstalled(const char* key);
