// Fonts of the toolkit.
#pragma once

// Ratio of the system font's line height to its size, measured once;
// 1.3076923 when it cannot be measured.
float GetFontHeightScale();
