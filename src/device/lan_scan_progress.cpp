// lan_scan_progress.cpp - How far a local-network scan has got, for the first-connect wizard.
#include "device/lan_scan_progress.h"

namespace pelkor {

void LanScanProgress::setDone(int done) {
    if (done == done_) {
        return;
    }
    done_ = done;
    changed_.emit(done_);
}

}  // namespace pelkor
