// memory_tuning.h - How the process keeps memory it has freed and backs large buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelkor {

// Keeps freed blocks of up to 32 MB in the process instead of handing them back to the system:
// editing steps replace multi-megabyte point lists on every pointer event, and memory fetched
// afresh from the system is paid for again page by page.
void keepFreedMemory();

// Hands what the process holds freed back to the system, from every thread's heap, after a
// read or save that worked through `bytes` of text: the memory of a large one would otherwise
// stay with keepFreedMemory and the workers' own heaps. Nothing below 32 MB. Takes a few
// milliseconds on a large heap: not for the main thread.
void giveBackFreedMemory(std::uint64_t bytes);

// Asks the system to back the whole 2 MiB pages inside the range with huge pages: a large
// buffer about to be filled then costs a few page faults instead of one per 4 KiB, which on a
// virtual machine is most of the cost of writing it. Call it before the range is first written.
void adviseHugePages(const void* data, std::size_t bytes);

}  // namespace pelkor
