#pragma once
// Per-thread objects destroyed when their thread ends, without a thread_local destructor: with
// mingw-w64's emulated TLS a thread's thread_local storage is freed before the destructors of
// its objects run (GCC bug 80816), which crashed every thread that ended holding one.

namespace codicebarre::platform {

// Calls destroy(object) when the calling thread ends. For the main thread it may not be called
// at all (the process ends). The callback must not use thread_local variables.
void DestroyAtThreadExit(void* object, void (*destroy)(void*));

}  // namespace codicebarre::platform
