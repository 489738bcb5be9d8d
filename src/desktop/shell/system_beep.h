// system_beep.h - The start gate's countdown sound: the desktop's own beep.
#pragma once

#include "job/start_gate.h"

namespace pelkor {

class SystemBeep final : public StartGateSound {
  public:
    void play() override;
};

}  // namespace pelkor
