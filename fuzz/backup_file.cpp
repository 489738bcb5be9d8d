// backup_file.cpp - Fuzzes the import of a JSON backup: what it accepts must be storable.
#include <cstddef>
#include <cstdint>

#include "app/files/backup_file.h"
#include "fuzz_input.h"
#include "model/text/json_record.h"

using namespace pelkor;

// Imports arbitrary bytes as a backup and encodes the part that the reported kind makes relevant:
// the state for a replacement, the project list for a merge. An encoder that gives nothing stops
// the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BackupContents backup = readBackup(fuzz::asText(data, size));
    switch (backup.kind) {
        // Refusing the input is a valid answer, so nothing is checked here.
        case BackupContents::Kind::Unusable:
            break;
        case BackupContents::Kind::ReplaceState:
            if (!encodeJsonText(backup.state)) {
                fuzz::fail("an imported state cannot be saved");
            }
            break;
        case BackupContents::Kind::MergeProjects:
            if (!encodeJsonText(backup.projects)) {
                fuzz::fail("imported projects cannot be saved");
            }
            break;
    }
    return 0;
}
