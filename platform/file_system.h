#pragma once
// The system's part of the atomic writer (internal to platform/): one small set of operations on
// a folder and the names in it, implemented once per system in file_system_posix.cpp and
// file_system_windows.cpp. Everything built on them (atomic_file.cpp, temporaries.cpp) is the
// same everywhere.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/error.h"
#include "util/system_reason.h"

namespace codicebarre::platform {

struct FileIdentity;

#ifndef _WIN32
// POSIX: folders are held open, and every name is resolved relative to its folder's descriptor,
// so a folder renamed or replaced by a link meanwhile cannot redirect a write.
class Folder {
 public:
  Folder(int fd, std::string shown) : fd_(fd), shown_(std::move(shown)) {}
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int fd() const { return fd_; }
  const std::string& shown() const { return shown_; }

 private:
  int fd_;
  std::string shown_;
};
#else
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
#endif

namespace detail {

enum class Kind { Absent, Regular, Directory, Link, Other };

struct Entry {
  Kind kind = Kind::Absent;
  unsigned mode = 0;  // permission bits
  unsigned long long links = 1;
  long long owner = -1, group = -1;
};

inline std::string PathUtf8(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

inline Error SystemError(int err) {
  if (err == 0) err = EIO;
  return Error(SystemReasonFromErrno(err), std::error_code(err, std::generic_category()));
}

constexpr std::string_view kTemporaryPrefix = ".codicebarre-";
constexpr std::string_view kTemporarySuffix = ".tmp";

long CurrentProcessId();

Error OpenFolderFollowing(const std::filesystem::path& path, std::shared_ptr<Folder>* folder);
// The entry at name, not following a link; Kind::Absent when there is none.
Error Inspect(const Folder& folder, const std::string& name, Entry* entry);
// Of the entry at name, not following a link; false when there is none or the system would
// not say.
bool IdentityAt(const Folder& folder, const std::string& name, FileIdentity* identity);
// A subfolder, refused when it is a link; shown: how messages name it.
Error OpenChildNoFollow(const Folder& parent, const std::string& name,
                        std::shared_ptr<Folder>* folder, const std::string& shown);
bool MayWrite(const Folder& folder, const std::string& name);
Error ReadLink(const Folder& folder, const std::string& name, std::string* target);
// In a folder anyone may write and that keeps others' files (as /tmp), a link planted by
// someone else must not steer the write: the kernel's own rule for open().
bool MayFollowLink(const Folder& folder, const Entry& link);

// Creates the file exclusively and returns its descriptor, or -1 with *err set.
int CreateExclusive(const Folder& folder, const std::string& name, unsigned mode, int* err);
std::FILE* StreamOf(int fd);
// False with errno set when the bytes could not all be written.
bool WriteAll(int fd, const void* data, std::size_t size);
bool CloseFile(int fd);
// The replaced file's owner, group and permission bits, as far as the system lets us.
void AdoptAttributes(int fd, const Entry& old);
bool FlushToDisk(int fd);
void RemoveName(const Folder& folder, const std::string& name);
// 0 or the errno; with replace false an existing name is kept (EEXIST).
int RenameOver(const Folder& folder, const std::string& from, const std::string& to, bool replace);

// Whether one flush per file system (FlushFileSystemOf) stands for flushing each file.
#ifdef __linux__
constexpr bool kFlushTogether = true;
#else
constexpr bool kFlushTogether = false;
#endif
int FlushFileSystemOf(const Folder& folder);

// Lock files: one per process and folder, held while the process has temporaries there, so
// that their owner's liveness is known wherever the folder is seen from (another pid namespace,
// another machine on a shared folder). POSIX: a record lock (fcntl); Windows: a file open with
// no sharing.
constexpr std::string_view kLockSuffix = ".lock";
struct LockHandle {
  long long value = -1;
};
// Creates the lock file exclusively and holds it; 0, or EEXIST when the name is taken (or
// was taken away meanwhile: try another), ENOLCK when the file system keeps no locks (the file
// is then gone), or the errno.
int CreateHeldLock(const Folder& folder, const std::string& name, LockHandle* lock);
// A lock file nobody holds any more, taken and checked to be the one still at name: true
// then, and its owner is certainly gone. Held, vanished or unlockable: false.
bool TakeAbandonedLock(const Folder& folder, const std::string& name, LockHandle* lock);
// Removes the name while still holding the lock, then lets go of it.
void RemoveHeldLock(const Folder& folder, const std::string& name, LockHandle lock);
// Lets go of a lock without removing its name: the copy a child made by fork() inherited.
void DropInheritedLock(LockHandle lock);
// The folder's mark of writers, kWritersMark: there from the moment a process takes its lock
// file in the folder until the last such process lets go of it, and held shared meanwhile by
// each (a lock of the open file description on POSIX, of the handle on Windows). A process that
// ends without tidying leaves it; so a folder without the mark holds no dead process's temporaries,
// and a writer need not list it. Found there and held by nobody: the writer is alone, and the
// folder may hold dead processes' temporaries.
inline constexpr char kWritersMark[] = ".codicebarre.lock";
enum class Joined {
  Fresh,        // the mark was not there: nothing dead to look for; held shared
  Alone,        // left behind: held exclusively, to look for dead temporaries, then ShareMark
  Shared,       // others are writing now: held shared, and the folder is left to them
  Unsupported,  // no mark here (no such locks, or the mark cannot be made): look every time
};
// Whether this system marks folders so (else every writer looks, once per folder and batch).
bool WritersMarked();
Joined JoinWriters(const Folder& folder, LockHandle* mark);
void ShareMark(LockHandle mark);
// Lets go of the mark, and removes it when no other writer holds it.
void LeaveWriters(const Folder& folder, LockHandle mark);
// prepare runs in the parent before fork(), parent and child after it; nothing where there is no
// fork().
void AtFork(void (*prepare)(), void (*parent)(), void (*child)());

// The files a run reads (read_files.cpp). Whether a file system folds case when a name cannot
// tell (it has no ASCII letter to try the other case of): the system's custom.
#if defined(_WIN32) || defined(__APPLE__)
constexpr bool kNamesFoldCase = true;
#else
constexpr bool kNamesFoldCase = false;
#endif
// Standard input when it is a regular file: its identity, and its path when the system can say
// (empty otherwise). False for a terminal, a pipe or a device.
bool StandardInputFile(FileIdentity* file, std::filesystem::path* path);
// The open folder's own identity; false when the system would not say.
bool FolderIdentity(const Folder& folder, FileIdentity* identity);

// Names in the folder starting with kTemporaryPrefix.
std::vector<std::string> ListNames(const Folder& folder);
bool OwnedByUs(const Entry& entry);

}  // namespace detail
}  // namespace codicebarre::platform
