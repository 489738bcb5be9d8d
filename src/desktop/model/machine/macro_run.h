// macro_run.h - A macro's command lines and their paced run on the connected machine.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/machine_owner.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"

namespace pelkor {

class AppStore;

// The lines a macro sends: the text split at every line break (CR LF once), each piece trimmed
// of white space, empty pieces and pieces beginning with ";" left out. A comment after a
// command stays with it.
std::vector<std::string> macroLines(std::string_view gcode);

// Hands the lines to the device session one at a time, 120 ms apart, holding the machine for
// the whole run (refused, told, while another owner holds it). The run stops, without sending
// the rest, when asked to, when a stop or a connect takes the machine, when the link drops or
// when the machine reports an alarm; a new run stops the one before it. Main thread only.
class MacroRunner {
  public:
    static constexpr Millis kPace{120};

    explicit MacroRunner(AppStore& store);
    ~MacroRunner();
    MacroRunner(const MacroRunner&) = delete;
    MacroRunner& operator=(const MacroRunner&) = delete;

    void start(std::string_view gcode);
    void stop();
    bool running() const;

  private:
    static Task<void> run(AppStore& store, std::vector<std::string> lines,
                          std::shared_ptr<MachineOwner::Lease> lease);
    void check();

    AppStore& store_;
    TaskHandle<void> task_;
    std::shared_ptr<MachineOwner::Lease> lease_;  // the run's hold, shared with its task
    Connection storeConnection_;
};

// Whether a macro may not go on (or start): no connection, a job preparing or streaming, or
// the machine in alarm.
bool macroMustStop(const AppStore& store);

}  // namespace pelkor
