#pragma once
// The first-run set-up wizard of a terminal.

// Shows the wizard modally; true when it ended with OK.
bool runSetupWizard();
