#pragma once

namespace qv {

// A stop signal (SIGTERM at a system shutdown, SIGINT from a terminal) is taken
// by the database client once it has attached, which then closes every
// attachment and leaves the program running over dead connections. The program
// takes the two signals itself and asks its event loops to quit, so it ends the
// way its own close ends it, whichever window runs its own loop at the time.

// Sets the quit up and takes the signals; call once the application object exists.
void quitOnStopSignal();

// Takes the signals back after the database client has set its own handlers
// (it does at the first attachment of the process); nothing before quitOnStopSignal.
void keepStopSignals();

} // namespace qv
