#include "platform/thread_exit.h"

#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace codicebarre::platform {
namespace {

// The objects of one thread, held in the system's own per-thread slot (not in thread_local
// storage, whose lifetime is the problem).
using Pending = std::vector<std::pair<void*, void (*)(void*)>>;

void DestroyAll(void* pending) {
  auto* list = static_cast<Pending*>(pending);
  if (!list) return;
  // Newest first, as thread_local objects are.
  for (auto it = list->rbegin(); it != list->rend(); ++it) it->second(it->first);
  delete list;
}

#ifdef _WIN32
// A fiber-local slot's callback runs when the thread ends, whatever the C++ runtime has done
// with the thread's emulated TLS by then.
void WINAPI DestroyAllFls(void* pending) {
  DestroyAll(pending);
}
DWORD Slot() {
  static const DWORD slot = FlsAlloc(DestroyAllFls);
  return slot;
}
Pending* Get() {
  return static_cast<Pending*>(FlsGetValue(Slot()));
}
bool Set(Pending* p) {
  return Slot() != FLS_OUT_OF_INDEXES && FlsSetValue(Slot(), p);
}
#else
pthread_key_t Slot() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, DestroyAll);
    return k;
  }();
  return key;
}
Pending* Get() {
  return static_cast<Pending*>(pthread_getspecific(Slot()));
}
bool Set(Pending* p) {
  return pthread_setspecific(Slot(), p) == 0;
}
#endif

}  // namespace

void DestroyAtThreadExit(void* object, void (*destroy)(void*)) {
  Pending* list = Get();
  if (!list) {
    list = new Pending;
    // Without a slot the object lives until the process ends: a leak, never a crash.
    if (!Set(list)) {
      delete list;
      return;
    }
  }
  list->emplace_back(object, destroy);
}

}  // namespace codicebarre::platform
