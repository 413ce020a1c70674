// The windows of the related programs.
#include "services/LRelatedProgramsWindows.h"

void RunRelatedProgramsOfferDialog() {}
