#include "platform/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "util/system_reason.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace codicebarre::platform {

// The system's part: one small set of operations on a folder and the names in it, implemented
// once per system below. Everything after them is the same everywhere.
namespace {

enum class Kind { Absent, Regular, Directory, Link, Other };

struct Entry {
  Kind kind = Kind::Absent;
  unsigned mode = 0;  // permission bits
  unsigned long long links = 1;
  long long owner = -1, group = -1;
};

std::string PathUtf8(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

Error SystemError(int err) {
  if (err == 0) err = EIO;
  return Error(SystemReasonFromErrno(err), std::error_code(err, std::generic_category()));
}

constexpr std::string_view kTemporaryPrefix = ".codicebarre-";
constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace

#ifndef _WIN32
// ---------------------------------------------------------------------------------------------
// POSIX: folders are held open, and every name is resolved relative to its folder's descriptor,
// so a folder renamed or replaced by a link meanwhile cannot redirect a write.

class Folder {
 public:
  Folder(int fd, std::string shown) : fd_(fd), shown_(std::move(shown)) {}
  ~Folder() { ::close(fd_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int fd() const { return fd_; }
  const std::string& shown() const { return shown_; }

 private:
  int fd_;
  std::string shown_;
};

namespace {

// The process id, asked of the system once per process: a temporary's name carries it, and a
// batch names thousands. A child made by fork() asks again (the handler below forgets it).
std::atomic<long> cached_pid{0};

void ForgetProcessId() {
  cached_pid.store(0, std::memory_order_relaxed);
}

long CurrentProcessId() {
  static const bool forgotten_on_fork = ::pthread_atfork(nullptr, nullptr, ForgetProcessId) == 0;
  if (!forgotten_on_fork) return static_cast<long>(::getpid());
  long pid = cached_pid.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = static_cast<long>(::getpid());
    cached_pid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

Error OpenFolderFollowing(const std::filesystem::path& path, std::shared_ptr<Folder>* folder) {
  const std::filesystem::path p = path.empty() ? std::filesystem::path(".") : path;
  const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return SystemError(errno);
  *folder = std::make_shared<Folder>(fd, PathUtf8(path));
  return {};
}

Error Inspect(const Folder& folder, const std::string& name, Entry* entry) {
  struct stat st {};
  *entry = {};
  if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return SystemError(errno);
  }
  entry->kind = S_ISREG(st.st_mode)   ? Kind::Regular
                : S_ISDIR(st.st_mode) ? Kind::Directory
                : S_ISLNK(st.st_mode) ? Kind::Link
                                      : Kind::Other;
  entry->mode = static_cast<unsigned>(st.st_mode & 0777);
  entry->links = static_cast<unsigned long long>(st.st_nlink);
  entry->owner = static_cast<long long>(st.st_uid);
  entry->group = static_cast<long long>(st.st_gid);
  return {};
}

Error OpenChildNoFollow(const Folder& parent, const std::string& name,
                        std::shared_ptr<Folder>* folder, const std::string& shown) {
  const int fd =
      ::openat(parent.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    Entry entry;
    if (!Inspect(parent, name, &entry) && entry.kind == Kind::Link)
      return Error("\"" + shown +
                   "\" è un collegamento simbolico: il file deve restare nella cartella");
    return SystemError(err);
  }
  *folder = std::make_shared<Folder>(fd, shown);
  return {};
}

bool MayWrite(const Folder& folder, const std::string& name) {
  return ::faccessat(folder.fd(), name.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

Error ReadLink(const Folder& folder, const std::string& name, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(folder.fd(), name.c_str(), buffer.data(), buffer.size());
    if (n < 0) return SystemError(errno);
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      *target = std::move(buffer);
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
}

// In a folder anyone may write and that keeps others' files (as /tmp), a link planted by
// someone else must not steer the write: the kernel's own rule for open().
bool MayFollowLink(const Folder& folder, const Entry& link) {
  struct stat dir {};
  if (::fstat(folder.fd(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  if (!shared) return true;
  const long long me = static_cast<long long>(::geteuid());
  return link.owner == me || link.owner == static_cast<long long>(dir.st_uid);
}

// Creates the temporary exclusively and returns its descriptor, or -1 with *err set;
// registering and creating happen under the caller's lock.
int CreateFile(const Folder& folder, const std::string& name, unsigned mode, int* err) {
  const int fd =
      ::openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               static_cast<mode_t>(mode));
  if (fd < 0) *err = errno;
  return fd;
}

std::FILE* StreamOf(int fd) {
  return ::fdopen(fd, "wb");
}

// False with errno set when the bytes could not all be written.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CloseFile(int fd) {
  return ::close(fd) == 0;
}

// The replaced file's owner, group and permission bits, as far as the system lets us.
void AdoptAttributes(int fd, const Entry& old) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  const auto uid = static_cast<uid_t>(old.owner);
  const auto gid = static_cast<gid_t>(old.group);
  if (st.st_uid != uid || st.st_gid != gid) {
    if (::fchown(fd, uid, gid) != 0 && st.st_gid != gid)
      (void)::fchown(fd, static_cast<uid_t>(-1), gid);
  }
  (void)::fchmod(fd, static_cast<mode_t>(old.mode));
}

bool FlushToDisk(int fd) {
  return ::fsync(fd) == 0;
}

void RemoveName(const Folder& folder, const std::string& name) {
  ::unlinkat(folder.fd(), name.c_str(), 0);
}

// Renames without replacing anything: the kernel's no-replace rename, else a hard link (which
// fails on an existing name) and the removal of the temporary.
int RenameKeeping(const Folder& folder, const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(SYS_renameat2)
  constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
  if (::syscall(SYS_renameat2, folder.fd(), from.c_str(), folder.fd(), to.c_str(), kNoReplace) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (::linkat(folder.fd(), from.c_str(), folder.fd(), to.c_str(), 0) == 0) {
    ::unlinkat(folder.fd(), from.c_str(), 0);
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  // A file system without hard links: look, then rename.
  struct stat st {};
  if (::fstatat(folder.fd(), to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) == 0 ? 0 : errno;
}

int RenameOver(const Folder& folder, const std::string& from, const std::string& to, bool replace) {
  if (!replace) return RenameKeeping(folder, from, to);
  return ::renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) == 0 ? 0 : errno;
}

#ifdef __linux__
// One syncfs per file system flushes every staged temporary on it at once.
constexpr bool kFlushTogether = true;
int FlushFileSystemOf(const Folder& folder) {
  return ::syncfs(folder.fd()) == 0 ? 0 : (errno ? errno : EIO);
}
#else
constexpr bool kFlushTogether = false;
int FlushFileSystemOf(const Folder&) {
  return 0;
}
#endif

bool ProcessExists(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Names in the folder, for the removal of temporaries left by dead processes.
std::vector<std::string> ListNames(const Folder& folder) {
  std::vector<std::string> names;
  const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.starts_with(kTemporaryPrefix)) names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

bool OwnedByUs(const Entry& entry) {
  return entry.owner == static_cast<long long>(::geteuid());
}

}  // namespace

#else
// ---------------------------------------------------------------------------------------------
// Windows: folders are held by path.

class Folder {
 public:
  Folder(std::filesystem::path path, std::string shown)
      : path_(std::move(path)), shown_(std::move(shown)) {}
  const std::filesystem::path& path() const { return path_; }
  const std::string& shown() const { return shown_; }
  std::filesystem::path operator/(const std::string& name) const {
    return path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
  }

 private:
  std::filesystem::path path_;
  std::string shown_;
};

namespace {

long CurrentProcessId() {
  return static_cast<long>(_getpid());
}

int ErrnoFromWin32(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

int ErrnoOf(const std::error_code& ec) {
  const std::error_condition c = ec.default_error_condition();
  return c.category() == std::generic_category() ? c.value() : EIO;
}

Error OpenFolderFollowing(const std::filesystem::path& path, std::shared_ptr<Folder>* folder) {
  const std::filesystem::path p = path.empty() ? std::filesystem::path(".") : path;
  std::error_code ec;
  const auto status = std::filesystem::status(p, ec);
  if (ec) return SystemError(ErrnoOf(ec));
  if (!std::filesystem::is_directory(status)) return SystemError(ENOTDIR);
  *folder = std::make_shared<Folder>(p, PathUtf8(path));
  return {};
}

Error Inspect(const Folder& folder, const std::string& name, Entry* entry) {
  *entry = {};
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(folder / name, ec);
  if (status.type() == std::filesystem::file_type::not_found) return {};
  if (ec) return SystemError(ErrnoOf(ec));
  switch (status.type()) {
    case std::filesystem::file_type::regular:
      entry->kind = Kind::Regular;
      break;
    case std::filesystem::file_type::directory:
      entry->kind = Kind::Directory;
      break;
    case std::filesystem::file_type::symlink:
      entry->kind = Kind::Link;
      break;
    default:
      entry->kind = Kind::Other;
      break;
  }
  const auto perms = status.permissions();
  entry->mode = static_cast<unsigned>(perms) & 0777;
  entry->links = std::filesystem::hard_link_count(folder / name, ec);
  if (ec) entry->links = 1;
  return {};
}

Error OpenChildNoFollow(const Folder& parent, const std::string& name,
                        std::shared_ptr<Folder>* folder, const std::string& shown) {
  Entry entry;
  if (Error e = Inspect(parent, name, &entry)) return e;
  if (entry.kind == Kind::Link)
    return Error("\"" + shown +
                 "\" è un collegamento simbolico: il file deve restare nella cartella");
  if (entry.kind == Kind::Absent) return SystemError(ENOENT);
  if (entry.kind != Kind::Directory) return SystemError(ENOTDIR);
  *folder = std::make_shared<Folder>(parent / name, shown);
  return {};
}

bool MayWrite(const Folder& folder, const std::string& name) {
  const DWORD attributes = GetFileAttributesW((folder / name).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
}

Error ReadLink(const Folder& folder, const std::string& name, std::string* target) {
  std::error_code ec;
  const auto t = std::filesystem::read_symlink(folder / name, ec);
  if (ec) return SystemError(ErrnoOf(ec));
  *target = PathUtf8(t);
  return {};
}

bool MayFollowLink(const Folder&, const Entry&) {
  return true;
}

// Not _wfopen(..., L"wbx"): the system msvcrt.dll that mingw-w64 programs link against predates
// the "x" mode (reported to fail with EINVAL), so every write could fail on real Windows. Wine's
// msvcrt logs the unknown mode and ignores it, so no test under Wine can tell the two apart:
// hence _O_EXCL, which msvcrt has always honoured.
int CreateFile(const Folder& folder, const std::string& name, unsigned, int* err) {
  errno = 0;
  const int fd =
      _wopen((folder / name).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
             _S_IREAD | _S_IWRITE);
  if (fd < 0) *err = errno ? errno : EIO;
  return fd;
}

std::FILE* StreamOf(int fd) {
  return _fdopen(fd, "wb");
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    const int n = _write(fd, p, chunk);
    if (n <= 0) {
      if (n == 0 || errno == 0) errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CloseFile(int fd) {
  return _close(fd) == 0;
}

void AdoptAttributes(int, const Entry&) {}

bool FlushToDisk(int fd) {
  return _commit(fd) == 0;
}

void RemoveName(const Folder& folder, const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(folder / name, ec);
}

int RenameOver(const Folder& folder, const std::string& from, const std::string& to, bool replace) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExW((folder / from).c_str(), (folder / to).c_str(), flags)) return 0;
  return ErrnoFromWin32(GetLastError());
}

constexpr bool kFlushTogether = false;
int FlushFileSystemOf(const Folder&) {
  return 0;
}

bool ProcessExists(long pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

std::vector<std::string> ListNames(const Folder& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder.path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = PathUtf8(it->path().filename());
    if (name.starts_with(kTemporaryPrefix)) names.push_back(std::move(name));
  }
  return names;
}

bool OwnedByUs(const Entry&) {
  return true;
}

}  // namespace

#endif

// ---------------------------------------------------------------------------------------------
// The same on every system.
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

class Temporary {
 public:
  // Creates an empty temporary in the folder; mode: the permission bits for a new file.
  Error Create(const std::shared_ptr<Folder>& folder, unsigned mode) {
    Registry& r = Temporaries();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.exiting) return SystemError(EINTR);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::uint64_t id = r.next++;
      std::string name = std::string(kTemporaryPrefix) + std::to_string(CurrentProcessId()) + "-" +
                         std::to_string(id) + std::string(kTemporarySuffix);
      int err = 0;
      fd_ = CreateFile(*folder, name, mode, &err);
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
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }

  static void Forget(std::uint64_t id) { ForgetAll({&id, 1}); }
  // One lock for many: the threads creating temporaries wait on it.
  static void ForgetAll(std::span<const std::uint64_t> ids) {
    Registry& r = Temporaries();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const std::uint64_t id : ids) r.live.erase(id);
  }
  std::uint64_t id() const { return id_; }

 private:
  std::string name_;
  std::uint64_t id_ = 0;
  int fd_ = -1;
};

// What goes into a file: bytes already whole, written straight to the descriptor, or a filler
// that writes through a buffered stream (a picture row by row).
struct Content {
  const FileFiller* fill = nullptr;
  const void* data = nullptr;
  std::size_t size = 0;
};

// Writes the content through a stream on the descriptor, which it closes; 0 or the errno.
int FillThroughStream(int fd, const FileFiller& fill, bool flush) {
  std::FILE* f = StreamOf(fd);
  if (!f) {
    const int err = errno ? errno : EIO;
    CloseFile(fd);
    return err;
  }
  // A large buffer keeps a picture written row by row to a few system calls. It must be our
  // own: given no buffer, glibc keeps the file system's block size.
  constexpr std::size_t kBufferSize = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (buffer) std::setvbuf(f, buffer.get(), _IOFBF, kBufferSize);
  int err = 0;
  errno = 0;
  if (!fill(f)) err = errno ? errno : EIO;
  if (!err && std::fflush(f) != 0) err = errno ? errno : EIO;
  if (!err && flush && !FlushToDisk(fd)) err = errno ? errno : EIO;
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  return err;
}

// Writes the bytes to the descriptor, which it closes; 0 or the errno.
int WriteThroughDescriptor(int fd, const void* data, std::size_t size, bool flush) {
  int err = 0;
  errno = 0;
  if (!WriteAll(fd, data, size)) err = errno ? errno : EIO;
  if (!err && flush && !FlushToDisk(fd)) err = errno ? errno : EIO;
  if (!CloseFile(fd) && !err) err = errno ? errno : EIO;
  return err;
}

// Writes a temporary beside name in the folder; flushes it to the disk when flush is set. On
// failure the temporary is gone. old: the file it will replace, whose attributes it takes.
Error WriteTemporary(const std::shared_ptr<Folder>& folder, const Entry& old,
                     const Content& content, bool flush, std::string* temporaryName,
                     std::uint64_t* id) {
  Temporary tmp;
  const bool replacing = old.kind == Kind::Regular;
  if (Error e = tmp.Create(folder, replacing ? old.mode : 0666)) {
    if (replacing && e.code() == std::errc::permission_denied)
      return Error(
          "la cartella non permette di sostituire il file in modo sicuro (permesso "
          "negato): il file resta com'era",
          e.code());
    return e;
  }
  if (replacing) AdoptAttributes(tmp.fd(), old);
  const int err = content.fill
                      ? FillThroughStream(tmp.fd(), *content.fill, flush)
                      : WriteThroughDescriptor(tmp.fd(), content.data, content.size, flush);
  if (err) {
    RemoveName(*folder, tmp.name());
    Temporary::Forget(tmp.id());
    return SystemError(err);
  }
  *temporaryName = tmp.name();
  *id = tmp.id();
  return {};
}

// Why the entry may not be replaced, or nothing. With replace false an existing file is kept.
Error Refusal(const Folder& folder, const std::string& name, const Entry& entry, bool replace) {
  switch (entry.kind) {
    case Kind::Absent:
      return {};
    case Kind::Directory:
      return SystemError(EISDIR);
    case Kind::Link:
      return Error("è un collegamento simbolico: il file deve restare nella cartella");
    case Kind::Other:
      return Error("non è un file normale (dispositivo, FIFO o socket): non viene sostituito");
    case Kind::Regular:
      break;
  }
  if (!replace) return SystemError(EEXIST);
  if (entry.links > 1)
    return Error("il file ha altri " + std::to_string(entry.links - 1) +
                 " nomi (collegamenti fisici): non viene sostituito, per non separarlo da essi");
  if (!MayWrite(folder, name))
    return Error("permesso negato: il file è di sola lettura",
                 std::make_error_code(std::errc::permission_denied));
  return {};
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != "..";
}

// Removes the temporaries that processes no longer running left in the folder; never another
// running process's, never a file of another name or owner.
void RemoveDeadTemporaries(const Folder& folder) {
  for (const std::string& name : ListNames(folder)) {
    const std::optional<long> pid = TemporaryOwner(name);
    if (!pid || *pid == CurrentProcessId() || ProcessExists(*pid)) continue;
    Entry entry;
    if (Inspect(folder, name, &entry) || entry.kind != Kind::Regular || !OwnedByUs(entry)) continue;
    RemoveName(folder, name);
  }
}

Error Commit(const StagedFile& file) {
  const int err = RenameOver(*file.folder, file.temporary, file.name, file.replace);
  if (!err) return {};
  RemoveName(*file.folder, file.temporary);
  if (!file.replace) {
    // Nothing was looked at before the rename, which refused whatever stands at the name: say
    // what it is, as a look beforehand would have.
    Entry entry;
    if (!Inspect(*file.folder, file.name, &entry) && entry.kind != Kind::Absent)
      if (Error e = Refusal(*file.folder, file.name, entry, false)) return e;
  }
  return SystemError(err);
}

}  // namespace

namespace {

Error WriteUserFile(const std::filesystem::path& path, const Content& content) {
  std::filesystem::path folderPath = path.parent_path();
  std::string name = PathUtf8(path.filename());
  std::shared_ptr<Folder> folder;
  Entry entry;
  // A link is followed to its target, which is replaced where it lies.
  constexpr int kMostLinks = 40;
  for (int hops = 0;; ++hops) {
    if (!IsPlainName(name)) return SystemError(EISDIR);
    if (Error e = OpenFolderFollowing(folderPath, &folder)) return e;
    if (Error e = Inspect(*folder, name, &entry)) return e;
    if (entry.kind != Kind::Link) break;
    if (hops == kMostLinks) return SystemError(ELOOP);
    if (!MayFollowLink(*folder, entry))
      return Error(
          "il collegamento simbolico appartiene a un altro utente in una cartella "
          "condivisa: non viene seguito");
    std::string target;
    if (Error e = ReadLink(*folder, name, &target)) return e;
    std::filesystem::path next(std::u8string(target.begin(), target.end()));
    if (next.is_relative())
      next = (folderPath.empty() ? std::filesystem::path(".") : folderPath) / next;
    folderPath = next.parent_path();
    name = PathUtf8(next.filename());
  }
  if (Error e = Refusal(*folder, name, entry, true)) return e;
  std::string temporary;
  std::uint64_t id = 0;
  if (Error e = WriteTemporary(folder, entry, content, true, &temporary, &id)) return e;
  StagedFile staged;
  staged.folder = folder;
  staged.name = name;
  staged.temporary = temporary;
  Error result = Commit(staged);
  Temporary::Forget(id);
  return result;
}

}  // namespace

Error WriteFileAtomically(const std::filesystem::path& path, const FileFiller& fill) {
  return WriteUserFile(path, Content{&fill, nullptr, 0});
}

Error WriteFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size) {
  return WriteUserFile(path, Content{nullptr, data, size});
}

struct OutputFolder::State {
  std::shared_ptr<Folder> root;
  std::mutex mutex;
  // Subfolders by their relative name, held open for the batch: few, and each resolved once.
  std::unordered_map<std::string, std::shared_ptr<Folder>> folders;
  std::set<const Folder*> cleaned;
};

OutputFolder::OutputFolder(std::unique_ptr<State> state) : state_(std::move(state)) {}
OutputFolder::~OutputFolder() = default;

Error OutputFolder::Open(const std::filesystem::path& folder,
                         std::unique_ptr<OutputFolder>* opened) {
  auto state = std::make_unique<State>();
  if (Error e = OpenFolderFollowing(folder, &state->root)) return e;
  opened->reset(new OutputFolder(std::move(state)));
  return {};
}

Error OutputFolder::Stage(const std::string& name, const FileFiller& fill, bool replace,
                          StagedFile* staged) {
  return StageContent(name, &fill, nullptr, 0, replace, staged);
}

Error OutputFolder::Stage(const std::string& name, std::span<const std::uint8_t> data, bool replace,
                          StagedFile* staged) {
  return StageContent(name, nullptr, data.data(), data.size(), replace, staged);
}

Error OutputFolder::StageContent(const std::string& name, const FileFiller* fill, const void* data,
                                 std::size_t size, bool replace, StagedFile* staged) {
  const Content content{fill, data, size};
  State& s = *state_;
  const std::size_t slash = name.rfind('/');
  const std::string folderName = slash == std::string::npos ? std::string() : name.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  if (!IsPlainName(leaf)) return SystemError(EISDIR);
  std::shared_ptr<Folder> folder;
  bool clean = false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    folder = s.root;
    // Each folder on the way is opened below the one before, never through a link.
    for (std::size_t start = 0; !folderName.empty();) {
      std::size_t end = folderName.find('/', start);
      if (end == std::string::npos) end = folderName.size();
      const std::string part = folderName.substr(start, end - start);
      if (!IsPlainName(part)) return SystemError(ENOENT);
      const std::string prefix = folderName.substr(0, end);
      auto it = s.folders.find(prefix);
      if (it == s.folders.end()) {
        std::shared_ptr<Folder> child;
        const std::string shown = s.root->shown() + (s.root->shown().empty() ? "" : "/") + prefix;
        if (Error e = OpenChildNoFollow(*folder, part, &child, shown)) return e;
        it = s.folders.emplace(prefix, std::move(child)).first;
      }
      folder = it->second;
      if (end == folderName.size()) break;
      start = end + 1;
    }
    clean = s.cleaned.insert(folder.get()).second;
  }
  if (clean) RemoveDeadTemporaries(*folder);
  // Replacing needs the old file's kind, links and attributes first. Keeping it needs no look:
  // the no-replace rename refuses whatever stands at the name, and the commit then says what.
  Entry entry;
  if (replace) {
    if (Error e = Inspect(*folder, leaf, &entry)) return e;
    if (Error e = Refusal(*folder, leaf, entry, replace)) return e;
  }
  std::string temporary;
  std::uint64_t id = 0;
  if (Error e = WriteTemporary(folder, entry, content, !kFlushTogether, &temporary, &id)) return e;
  staged->registration = id;
  staged->folder = folder;
  staged->name = leaf;
  staged->temporary = temporary;
  staged->replace = replace;
  return {};
}

void DiscardStagedFile(StagedFile& file) {
  if (!file) return;
  RemoveName(*file.folder, file.temporary);
  Temporary::Forget(file.registration);
  file = {};
}

std::vector<Error> CommitStagedFiles(std::span<StagedFile> files) {
  std::vector<Error> results(files.size());
  // Folders are few (usually one), and a flush covers the whole file system of each.
  std::map<const Folder*, int> flushed;
  std::vector<std::uint64_t> renamed;
  renamed.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    StagedFile& file = files[i];
    if (!file) continue;
    if (kFlushTogether) {
      auto [it, fresh] = flushed.try_emplace(file.folder.get(), 0);
      if (fresh) it->second = FlushFileSystemOf(*file.folder);
      if (it->second) {
        // Not known to be on the disk: it must not replace anything.
        results[i] = SystemError(it->second);
        DiscardStagedFile(file);
        continue;
      }
    }
    results[i] = Commit(file);
    // Renamed or removed: forgotten together below. A signal meanwhile only removes a name
    // that is gone already.
    renamed.push_back(file.registration);
    file = {};
  }
  Temporary::ForgetAll(renamed);
  return results;
}

std::size_t RemoveTemporariesForExit() {
  Registry& r = Temporaries();
  r.mutex.lock();  // held until the process ends: no temporary is created after this
  r.exiting = true;
  std::size_t removed = 0;
  for (const auto& [id, where] : r.live) {
    RemoveName(*where.first, where.second);
    ++removed;
  }
  r.live.clear();
  return removed;
}

}  // namespace codicebarre::platform
