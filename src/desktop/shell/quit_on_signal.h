// quit_on_signal.h - Ends the Qt event loops cleanly on SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <functional>

namespace pelkor {

// Call, after the application object exists, before an event loop runs: the main loop or the
// loop of a notice. Until then these signals end the program at once, as they do by default.
// The signal handler only writes a byte to a pipe; the event loop reads it and ends every
// running loop, a notice's as well as the main one, unless an action is set (below). Later
// calls do nothing.
void quitOnTerminationSignals();

// What to do on the event loop when such a signal has come, in place of ending the loops (the
// handler itself only notes the signal): the program saves, or keeps what it could not save,
// and then ends the loops itself (QCoreApplication::exit). `owner` names who set it: clearing
// takes it away only for the owner that set it last.
void setTerminationSignalAction(const void* owner, std::function<void()> action);
void clearTerminationSignalAction(const void* owner);

}  // namespace pelkor
