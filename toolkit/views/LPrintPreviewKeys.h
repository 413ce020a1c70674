// The keys of the print-preview window: Ctrl+P prints, Page Down and Page Up
// turn the pages. Filled once at start-up.
#pragma once
#include "toolkit/LKey.h"

constexpr int kCmdPreviewPrint = 1001;
constexpr int kCmdPreviewNextPage = 1002;
constexpr int kCmdPreviewPreviousPage = 1003;
constexpr int kPrintPreviewAcceleratorCount = 3;

extern LKeyToCommandMap g_printPreviewAccelerators[kPrintPreviewAcceleratorCount];
void FillPrintPreviewAccelerators();
