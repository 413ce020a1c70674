// How an entry dialog shows what its save rule answered: a refused value as
// a bubble tip at its control, a save that was not written as a message; in
// both cases the dialog stays open.
#pragma once

#include "app/transactions/LFormProblem.h"

class LWindow;

// True for kFormSaved. kFormInvalid shows the problem at its control;
// kFormNotWritten shows the message ("The payee could not be saved.").
bool ShowFormOutcome(LWindow* dialog, LFormResult result, const LFormProblem& problem, const char* notWrittenMessage);
