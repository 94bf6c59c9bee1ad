#pragma once
// The temporaries of the atomic writer (internal to platform/): their names, the list of those
// this process has not yet renamed (removed on an exit by signal), the lock file that tells
// other processes this one is alive, and the removal of those that dead processes left behind.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace codicebarre::platform::detail {

class Temporary {
 public:
  // Creates an empty temporary in the folder; mode: the permission bits for a new file.
  Error Create(const std::shared_ptr<Folder>& folder, unsigned mode);
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }

  static void Forget(std::uint64_t id) { ForgetAll({&id, 1}); }
  // One lock for many: the threads creating temporaries wait on it.
  static void ForgetAll(std::span<const std::uint64_t> ids);
  std::uint64_t id() const { return id_; }

 private:
  std::string name_;
  std::uint64_t id_ = 0;
  int fd_ = -1;
};

// Removes the temporaries that processes certainly ended left in the folder, with their lock
// files: those whose lock nobody holds. Never a running process's (in whatever namespace or on
// whatever machine), never one whose owner is uncertain, never a file of another name or owner.
void RemoveDeadTemporaries(const Folder& folder);

}  // namespace codicebarre::platform::detail
