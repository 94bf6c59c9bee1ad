// The atomic writer's system part on Windows (see file_system.h).
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/file_system.h"

namespace codicebarre::platform {
namespace detail {

long CurrentProcessId() {
  return static_cast<long>(_getpid());
}

namespace {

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

}  // namespace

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

namespace {

FileIdentity IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return {};
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}

// A handle that asks for no access at all shares with every other opener.
FileIdentity IdentityOfPath(const std::filesystem::path& path, bool follow) {
  const HANDLE handle = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = IdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

}  // namespace

bool IdentityAt(const Folder& folder, const std::string& name, FileIdentity* identity) {
  *identity = IdentityOfPath(folder / name, false);
  return identity->known;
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
int CreateExclusive(const Folder& folder, const std::string& name, unsigned, int* err) {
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

int FlushFileSystemOf(const Folder&) {
  return 0;
}

namespace {

HANDLE OpenUnshared(const Folder& folder, const std::string& name, DWORD disposition) {
  return CreateFileW((folder / name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                     disposition, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

// A file open with no sharing is the lock: nobody else may open it while its owner runs, and the
// system closes it when the owner ends, however it ends.
int CreateHeldLock(const Folder& folder, const std::string& name, LockHandle* lock) {
  const HANDLE handle = OpenUnshared(folder, name, CREATE_NEW);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return code == ERROR_SHARING_VIOLATION ? EEXIST : ErrnoFromWin32(code);
  }
  lock->value = reinterpret_cast<long long>(handle);
  return 0;
}

bool TakeAbandonedLock(const Folder& folder, const std::string& name, LockHandle* lock) {
  const HANDLE handle = OpenUnshared(folder, name, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return false;
  lock->value = reinterpret_cast<long long>(handle);
  return true;
}

void RemoveHeldLock(const Folder&, const std::string&, LockHandle lock) {
  const HANDLE handle = reinterpret_cast<HANDLE>(lock.value);
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove);
  CloseHandle(handle);
}

void DropInheritedLock(LockHandle lock) {
  CloseHandle(reinterpret_cast<HANDLE>(lock.value));
}

void AtFork(void (*)(), void (*)(), void (*)()) {}

// The writers' mark: a file every writer opens shared, locked by byte-range locks of its own
// handle (LockFileEx), which the system drops when the handle closes, however the process ends.
namespace {

HANDLE OpenMark(const Folder& folder, DWORD disposition) {
  return CreateFileW((folder / kWritersMark).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool LockMark(HANDLE mark, bool exclusive, bool wait) {
  OVERLAPPED whole{};
  const DWORD flags =
      (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return LockFileEx(mark, flags, 0, 1, 0, &whole) != 0;
}

void UnlockMark(HANDLE mark) {
  OVERLAPPED whole{};
  UnlockFileEx(mark, 0, 1, 0, &whole);
}

// A mark another writer has just set to go holds no one: the opener takes a new one.
bool DeletePending(HANDLE mark) {
  FILE_STANDARD_INFO info{};
  return !GetFileInformationByHandleEx(mark, FileStandardInfo, &info, sizeof info) ||
         info.DeletePending;
}

}  // namespace

bool WritersMarked() {
  return true;
}

Joined JoinWriters(const Folder& folder, LockHandle* mark) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool fresh = true;
    HANDLE handle = OpenMark(folder, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
      fresh = false;
      handle = OpenMark(folder, OPEN_EXISTING);
    }
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      // Gone, or on its way out, between the two opens: look again.
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_ACCESS_DENIED) {
        Sleep(0);
        continue;
      }
      return Joined::Unsupported;
    }
    Joined joined = fresh ? Joined::Fresh : Joined::Shared;
    bool locked = false;
    if (!fresh && LockMark(handle, true, false)) {
      joined = Joined::Alone;
      locked = true;
    }
    if (!locked) locked = LockMark(handle, false, true);
    if (!locked) {
      CloseHandle(handle);
      return Joined::Unsupported;
    }
    if (DeletePending(handle)) {
      CloseHandle(handle);
      Sleep(0);
      continue;
    }
    mark->value = reinterpret_cast<long long>(handle);
    return joined;
  }
  return Joined::Unsupported;
}

// A shared lock may overlap an exclusive one of the same handle, and the first unlock lets go of
// the exclusive one: together they turn the one into the other with no moment unlocked.
void ShareMark(LockHandle mark) {
  const HANDLE handle = reinterpret_cast<HANDLE>(mark.value);
  if (LockMark(handle, false, false)) UnlockMark(handle);
}

void LeaveWriters(const Folder&, LockHandle mark) {
  const HANDLE handle = reinterpret_cast<HANDLE>(mark.value);
  // Our own shared lock would stand in the way of the exclusive one: let go of it first. Whoever
  // takes the mark meanwhile keeps it where it is.
  UnlockMark(handle);
  if (LockMark(handle, true, false)) {
    FILE_DISPOSITION_INFO remove{};
    remove.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove);
  }
  CloseHandle(handle);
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

bool StandardInputFile(FileIdentity* file, std::filesystem::path* path) {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK)
    return false;
  path->clear();
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(
      handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
  if (n > 0 && n < buffer.size()) {
    buffer.resize(n);
    *path = std::filesystem::path(buffer);
  }
  *file = IdentityOfHandle(handle);
  // Some handles (Wine's, of a file the shell opened) tell their name but not their index.
  if (!file->known && !path->empty()) *file = IdentityOfPath(*path, true);
  return file->known;
}

bool FolderIdentity(const Folder& folder, FileIdentity* identity) {
  *identity = IdentityOfPath(folder.path(), true);
  return identity->known;
}

bool OwnedByUs(const Entry&) {
  return true;
}

}  // namespace detail

FileIdentity IdentifyFile(const std::filesystem::path& path) {
  return detail::IdentityOfPath(path, true);
}

FileIdentity IdentifyStandardInput() {
  return detail::IdentityOfHandle(GetStdHandle(STD_INPUT_HANDLE));
}

}  // namespace codicebarre::platform
