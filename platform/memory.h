#pragma once
// Tuning of the C library's allocator for processes that make and drop the same large buffers
// thousands of times, as a batch of pictures does.
namespace codicebarre::platform {

// Asks the allocator to keep freed blocks of up to some megabytes for reuse rather than hand
// them back to the system at once; otherwise every picture pays for fresh zeroed pages again.
// Memory in use stays bounded by the peak of what is held at once. Does nothing where the
// library has no such setting.
void KeepFreedMemoryForReuse();

}  // namespace codicebarre::platform
