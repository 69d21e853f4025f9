#pragma once
// The first-run check of start-up: the terminal's flag in config_firstrun. The
// wizard it calls for is first_run_wizard (frm_wizard.h).

// True while the set-up of this terminal has not been done; any error reads false.
bool read_first_run_flag();
