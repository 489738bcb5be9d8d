// clock.h - Wall-clock time in the stored form: milliseconds since 1970 with their fraction.
#pragma once

namespace pelkor {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC, not rounded.
    virtual double nowMs() const = 0;
};

// The system's real-time clock.
class SystemClock final : public Clock {
  public:
    double nowMs() const override;
};

// A clock that shows what the test set.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(double ms = 0) : ms_(ms) {}
    double nowMs() const override { return ms_; }
    void set(double ms) { ms_ = ms; }
    void advance(double ms) { ms_ += ms; }

  private:
    double ms_;
};

// The process-wide clock that records take their time stamps from; the system clock unless
// a test installed another one (which must outlive its use).
const Clock& processClock();
void setProcessClock(const Clock* clock);  // nullptr restores the system clock
double nowMs();

}  // namespace pelkor
