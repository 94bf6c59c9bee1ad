#include "platform/temporaries.h"

#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/atomic_file.h"

namespace codicebarre::platform {
namespace detail {
namespace {

// Temporaries this process has created and not yet renamed or removed, so that an exit on a
// signal can remove them. Creating one and registering it happen under the same lock.
struct Registry {
  std::mutex mutex;
  std::map<std::uint64_t, std::pair<std::shared_ptr<Folder>, std::string>> live;
  std::uint64_t next = 0;
  bool exiting = false;
};

Registry& Temporaries() {
  static Registry* registry = new Registry;  // never destroyed: the signal thread may use it
  return *registry;
}

// "<prefix><process id>-<n><suffix>"; the process id, or nothing for another name.
std::optional<long> TemporaryOwner(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return {};
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 10)
    return {};
  long pid = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i == dash) continue;
    if (name[i] < '0' || name[i] > '9') return {};
    if (i < dash) pid = pid * 10 + (name[i] - '0');
  }
  return pid > 0 ? std::optional<long>(pid) : std::nullopt;
}

}  // namespace

Error Temporary::Create(const std::shared_ptr<Folder>& folder, unsigned mode) {
  Registry& r = Temporaries();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.exiting) return SystemError(EINTR);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::uint64_t id = r.next++;
    std::string name = std::string(kTemporaryPrefix) + std::to_string(CurrentProcessId()) + "-" +
                       std::to_string(id) + std::string(kTemporarySuffix);
    int err = 0;
    // Registering and creating happen under the same lock.
    fd_ = CreateExclusive(*folder, name, mode, &err);
    if (fd_ < 0) {
      // A dead process with our id may have left the name behind.
      if (err == EEXIST) continue;
      return SystemError(err);
    }
    name_ = std::move(name);
    id_ = id;
    r.live.emplace(id, std::make_pair(folder, name_));
    return {};
  }
  return SystemError(EEXIST);
}

void Temporary::ForgetAll(std::span<const std::uint64_t> ids) {
  Registry& r = Temporaries();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const std::uint64_t id : ids) r.live.erase(id);
}

void RemoveDeadTemporaries(const Folder& folder) {
  for (const std::string& name : ListNames(folder)) {
    const std::optional<long> pid = TemporaryOwner(name);
    if (!pid || *pid == CurrentProcessId() || ProcessExists(*pid)) continue;
    Entry entry;
    if (Inspect(folder, name, &entry) || entry.kind != Kind::Regular || !OwnedByUs(entry)) continue;
    RemoveName(folder, name);
  }
}

}  // namespace detail

std::size_t RemoveTemporariesForExit() {
  detail::Registry& r = detail::Temporaries();
  r.mutex.lock();  // held until the process ends: no temporary is created after this
  r.exiting = true;
  std::size_t removed = 0;
  for (const auto& [id, where] : r.live) {
    detail::RemoveName(*where.first, where.second);
    ++removed;
  }
  r.live.clear();
  return removed;
}

}  // namespace codicebarre::platform
