// memory_tuning.h - How the process keeps memory it has freed.
#pragma once

namespace pelkor {

// Keeps freed blocks of up to 32 MB in the process instead of handing them back to the system:
// editing steps replace multi-megabyte point lists on every pointer event, and memory fetched
// afresh from the system is paid for again page by page.
void keepFreedMemory();

}  // namespace pelkor
