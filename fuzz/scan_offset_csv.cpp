// scan_offset_csv.cpp - Fuzzes the import of a scan-offset table: the rows must be usable and
// storable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "model/device/device_profile.h"
#include "model/device/scan_offset_row.h"
#include "model/text/json_record.h"

using namespace pelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DeviceProfile profile;
    profile.scanOn = true;
    profile.scan = ScanOffsetRow::parseCsv(fuzz::asText(data, size));
    for (double feed : {-10.0, 0.0, 600.0, 6000.0, 1e9}) {
        (void)profile.scanShift(feed);
    }
    (void)profile.scanOffsetsCsv();
    // The table is kept in the device profile.
    if (!encodeJsonText(profile)) {
        fuzz::fail("an imported scan-offset table cannot be saved");
    }
    return 0;
}
