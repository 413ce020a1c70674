// The pattern lists and date pickers write dates in (FormatLocaleDate,
// GetLocaleDatePattern in LLocaleFormat.h): the time locale's short format
// until the document sets the date format of its regional options, and
// from then on that format. Defined in LLocaleFormat.cpp beside the
// pattern it sets.
#pragma once
#include <string>

// Dates are written with the pattern (in the letters of
// PlatformLocaleShortDateFormat) from now on; the empty pattern goes back
// to the locale's short format.
void SetDisplayDatePattern(const std::string& pattern);

// The pattern of a date format of the regional options (PrintedDateFormat
// 0 "d MMMM yyyy", 1 "d MMM yyyy", 2 "dd MM yyyy", 3 and above "dd MM yy"),
// the fields in the order (kDateOrder...; any other counts as
// month-day-year) with the separator between them.
std::string DatePatternOfFormat(int format, int order, char separator);
