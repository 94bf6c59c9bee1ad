#pragma once
// Memory: tuning of the C library's allocator for processes that make and drop the same large
// buffers thousands of times, as a batch of pictures does, and how much more this process may
// take.
#include <cstdint>

namespace codicebarre::platform {

// Asks the allocator to keep freed blocks of up to some megabytes for reuse rather than hand
// them back to the system at once; otherwise every picture pays for fresh zeroed pages again.
// Memory in use stays bounded by the peak of what is held at once. Does nothing where the
// library has no such setting.
void KeepFreedMemoryForReuse();

// Hands freed memory back to the system now, despite KeepFreedMemoryForReuse: for a large
// block that will not come again (a table that has grown out of it). Does nothing where the
// library has no such call.
void ReturnFreedMemory();

// The bytes this process may still take: the smallest of the memory the system has available,
// what its control group's limit (memory.max) leaves, and what the address-space limit
// (RLIMIT_AS) leaves of the address space in use. 0 when the system says none of them.
std::uint64_t MemoryLeft();

}  // namespace codicebarre::platform
