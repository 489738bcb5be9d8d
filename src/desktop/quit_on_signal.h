// quit_on_signal.h - Ends the Qt event loop cleanly on SIGINT, SIGTERM or SIGHUP.
#pragma once

namespace pelkor {

// Call once, after the application object exists. The signal handler only writes a byte to a
// pipe; the event loop reads it and calls QCoreApplication::quit.
void quitOnTerminationSignals();

}  // namespace pelkor
