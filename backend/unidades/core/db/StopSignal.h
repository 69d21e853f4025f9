#pragma once

namespace qv {

// A stop signal (SIGTERM at a system shutdown, SIGINT from a terminal) makes the
// database client close every attachment and leave the program running over
// dead connections. Instead the client's shutdown is refused and the event loop
// is asked to quit, so the program ends the way its own close ends it.
// Call once the application object exists.
void quitOnStopSignal();

} // namespace qv
