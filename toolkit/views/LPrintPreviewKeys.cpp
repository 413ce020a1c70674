// The print-preview window's key table (LPrintPreviewKeys.h).
#include "toolkit/views/LPrintPreviewKeys.h"

LKeyToCommandMap g_printPreviewAccelerators[kPrintPreviewAcceleratorCount];

void FillPrintPreviewAccelerators() {
  g_printPreviewAccelerators[0] = {LKey(0x10050, false), kCmdPreviewPrint};            // Command-P
  g_printPreviewAccelerators[1] = {LKey(0x74000000, false), kCmdPreviewPreviousPage};  // Page Up
  g_printPreviewAccelerators[2] = {LKey(0x79000000, false), kCmdPreviewNextPage};      // Page Down
}
