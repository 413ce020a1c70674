// The windows of the related programs: the "Optional Extras" dialog of the
// offer at a closing, the offer page of the wizards and the page that
// installs the chosen programs.
//
// Not here: the table and the count of programs to offer
// (LRelatedPrograms).
#pragma once

// Runs the "Optional Extras for Pursewell" dialog without a parent.
void RunRelatedProgramsOfferDialog();
