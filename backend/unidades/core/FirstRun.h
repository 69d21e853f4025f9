#pragma once
// The first-run check of start-up: the terminal's flag in config_firstrun and the
// set-up wizard it calls for.

// True while the set-up of this terminal has not been done; any error reads false.
bool read_first_run_flag();
// True: go on with start-up. False: the wizard was needed and did not end with OK.
bool first_run_wizard();
