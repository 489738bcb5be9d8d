// counting_sound.h - A start-gate sound that counts how often it played.
#pragma once

#include "job/start_gate.h"

namespace pelkor::test {

class CountingSound final : public StartGateSound {
  public:
    void play() override { ++plays; }
    int plays = 0;
};

}  // namespace pelkor::test
