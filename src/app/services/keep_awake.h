// keep_awake.h - Keeps the computer from going idle while a job or an upload runs.
#pragma once

namespace pelkor {

// The ui layer implements it over the desktop's screensaver inhibition; without one the store
// keeps no one awake.
class KeepAwake {
  public:
    virtual ~KeepAwake() = default;

    // Called with the store's keep-awake flag each time the store recomputes it.
    virtual void setKeepAwake(bool awake) = 0;
};

}  // namespace pelkor
