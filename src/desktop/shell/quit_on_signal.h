// quit_on_signal.h - Ends the Qt event loops cleanly on SIGINT, SIGTERM or SIGHUP.
#pragma once

namespace pelkor {

// Call, after the application object exists, before an event loop runs: the main loop or the
// loop of a notice. Until then these signals end the program at once, as they do by default.
// The signal handler only writes a byte to a pipe; the event loop reads it and ends every
// running loop, a notice's as well as the main one. Later calls do nothing.
void quitOnTerminationSignals();

}  // namespace pelkor
