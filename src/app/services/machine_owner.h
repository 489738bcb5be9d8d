// machine_owner.h - Who may send lines to the machine now: one owner at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace pelkor {

// What holds (or asks for) the machine. The job's side (a stop, a preparation, a job's
// stream, upload or card run) is read from the job's own state; the rest hold a lease.
enum class MachineUse {
    Stop,
    Preparing,
    Job,     // a stream, or a job the card runs
    Upload,  // the program written to the card, checked and started there

    Connect,
    Disconnect,
    Frame,
    Macro,
    Home,
    Move,     // a move of several lines (a relative jog without "$J=": G91, the move, G90)
    Command,  // one console line, jog, origin, zero, unlock or setting: no lease
    Air,      // the air assist: a line too, but one a running job may take between its own
};

// What a console line (trimmed) asks of the machine: none for a real-time byte ("?", "!",
// "~"), which passes whoever holds it; Home for a homing ("$H", "$HX"), whose reply comes once
// the machine is home; else Command.
std::optional<MachineUse> consoleLineUse(std::string_view line);

// The one gate every line to the machine passes. A use is refused while another owner holds
// the machine, with the holder's reason; real-time bytes (reset, hold, resume, the status
// poll) stay outside it. The job's side always wins: a lease it overtakes (a stop pressed
// during a frame or a macro) no longer holds, even once the stop has ended. A connect or a
// disconnect ends every lease before it. Main thread only.
class MachineOwner {
  public:
    // The job's side: what it holds of the machine now, if anything.
    using JobHold = std::function<std::optional<MachineUse>()>;

    // `changed` runs whenever the holder changes (the screens' enabled states): at once for a
    // lease, at the next recheck for the job's side.
    MachineOwner(JobHold jobHold, std::function<void()> changed);
    ~MachineOwner();
    MachineOwner(const MachineOwner&) = delete;
    MachineOwner& operator=(const MachineOwner&) = delete;

    struct Shared;

    // The machine held for one use; let go when destroyed or released. Empty when refused.
    class Lease {
      public:
        Lease() = default;
        ~Lease() { release(); }
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // Still the machine's owner: not let go, not ended by a connect, not overtaken by the
        // job's side.
        bool holds() const;
        explicit operator bool() const { return holds(); }
        void release();

      private:
        friend class MachineOwner;
        Lease(std::shared_ptr<Shared> shared, std::uint64_t id)
            : shared_(std::move(shared)), id_(id) {}
        std::shared_ptr<Shared> shared_;
        std::uint64_t id_ = 0;
    };

    // Who holds the machine now: the job's side first, then the lease.
    std::optional<MachineUse> holder() const;
    // Who would refuse `use` now; none when it may go ahead.
    std::optional<MachineUse> refusedBy(MachineUse use) const;
    // Takes the machine for `use` (not Command or Air, which hold nothing): an empty lease when
    // refused. Connect and Disconnect are refused by nothing and end the lease before them.
    Lease take(MachineUse use);
    // Ends the lease that holds the machine (a connect or disconnect of the link under it).
    void endLease();
    // Looks at the holder again and runs `changed` when it is not the one last told: the job's
    // side changes with state the owner does not see change (its store's notices, the end of a
    // stop's task).
    void recheck();
    // The owner's world is going: nothing holds or is told any more.
    void close();

    // The phone-text key that tells why `asking` was refused by `holder`.
    static std::string_view refusalKey(MachineUse holder, MachineUse asking);

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace pelkor
