// lan_scan_progress.h - How far a local-network scan has got, for the first-connect wizard.
#pragma once

#include "platform/signal.h"

namespace pelkor {

// The number of hosts probed so far in the scan's current pass. The wizard sets it to 0 before
// it starts a scan; the scan writes it after each batch of probes. Main executor only.
class LanScanProgress {
  public:
    int done() const { return done_; }
    // Sends `changed` when the value differs.
    void setDone(int done);
    Signal<int>& changed() { return changed_; }

  private:
    int done_ = 0;
    Signal<int> changed_;
};

}  // namespace pelkor
