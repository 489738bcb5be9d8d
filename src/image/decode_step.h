// decode_step.h - Where a picture's decode looks at its stop token, and a test's view of it.
#pragma once

#include "platform/cancel_token.h"

namespace pelkor {

// For tests: called on the decoding thread at every step where a decode looks at its stop token,
// so that a test can hold a decode at a step. None by default.
using DecodeStepObserver = void (*)(const CancelToken& stop);
void observeDecodeSteps(DecodeStepObserver observer);

// One step of a decode: tells the observer, then whether `stop` is cancelled.
bool decodeStepStopped(const CancelToken& stop);

}  // namespace pelkor
