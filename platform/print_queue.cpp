#include "platform/print_queue.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "util/decimal.h"

#ifdef _WIN32
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "util/system_reason.h"

extern char** environ;
#endif

namespace codicebarre::platform {

std::string CupsMediaName(double widthMm, double heightMm) {
  return "Custom." + HundredthsWithPoint(widthMm) + "x" + HundredthsWithPoint(heightMm) + "mm";
}

bool IsQueueName(std::string_view name) {
  if (name.empty() || name[0] == '-') return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
#ifdef _WIN32
  return true;
#else
  return name.find_first_of(" /#") == std::string_view::npos;
#endif
}

#ifdef _WIN32
const char* const kQueueNameRule = "il nome della stampante in Windows";
#else
const char* const kQueueNameRule = "senza spazi, \"/\" né \"#\"";
#endif

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// The spooler with the RAW datatype: OpenPrinter, StartDocPrinter, WritePrinter.
class SpoolerJob : public RawPrintJob {
 public:
  ~SpoolerJob() override {
    if (printer_) {
      if (started_) EndDocPrinter(printer_);
      ClosePrinter(printer_);
    }
  }
  Error Start(const std::string& queue, const std::string& title) {
    std::wstring name = Wide(queue);
    if (!OpenPrinterW(name.data(), &printer_, nullptr)) {
      printer_ = nullptr;
      return Error("stampante \"" + queue + "\" non trovata");
    }
    std::wstring docName = Wide(title);
    wchar_t datatype[] = L"RAW";
    DOC_INFO_1W doc{};
    doc.pDocName = docName.data();
    doc.pDatatype = datatype;
    if (StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)) == 0)
      return Error("la stampante \"" + queue + "\" non accetta il lavoro");
    started_ = true;
    StartPagePrinter(printer_);
    return {};
  }
  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WritePrinter(printer_, const_cast<char*>(bytes.data()),
                        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20)),
                        &written) ||
          written == 0) {
        errno = EIO;
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }
  Error Close() override {
    EndPagePrinter(printer_);
    const bool ended = EndDocPrinter(printer_) != 0;
    started_ = false;
    ClosePrinter(printer_);
    printer_ = nullptr;
    return ended ? Error() : Error("il lavoro di stampa non si è chiuso");
  }

 private:
  HANDLE printer_ = nullptr;
  bool started_ = false;
};

}  // namespace

Error RawPrintJob::Open(const std::string& queue, const std::string& title, const std::string&,
                        std::unique_ptr<RawPrintJob>* job) {
  auto spooler = std::make_unique<SpoolerJob>();
  if (Error e = spooler->Start(queue, title)) return e;
  *job = std::move(spooler);
  return {};
}

#else

namespace {

// lp reading the job from its standard input, a pipe of ours.
class LpJob : public RawPrintJob {
 public:
  ~LpJob() override {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    if (said_) std::fclose(said_);
  }
  Error Start(const std::string& queue, const std::string& title, const std::string& media) {
    int fds[2];
    if (pipe(fds) != 0) return Error("lp: " + SystemReasonFromErrno(errno));
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // lp's own words on a refusal, kept for the message (a window has no terminal to show them):
    // its standard error into a temporary file, read when it ends.
    said_ = std::tmpfile();
    if (said_) posix_spawn_file_actions_adddup2(&actions, fileno(said_), 2);
    const std::string mediaOption = "media=" + media;
    std::vector<const char*> argv = {"lp", "-d", queue.c_str(), "-o", "raw", "-t", title.c_str()};
    if (!media.empty()) {
      argv.push_back("-o");
      argv.push_back(mediaOption.c_str());
    }
    argv.push_back(nullptr);  // no file: lp reads its standard input
    const int spawned = posix_spawnp(&pid_, "lp", &actions, nullptr,
                                     const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
      close(fds[1]);
      pid_ = -1;
      return Error(
          spawned == ENOENT
              ? std::string("lp non trovato: per --printer serve CUPS (pacchetto cups-client)")
              : "lp non parte: " + SystemReasonFromErrno(spawned));
    }
    fd_ = fds[1];
    return {};
  }
  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  Error Close() override {
    close(fd_);
    fd_ = -1;
    int status = 0;
    pid_t waited;
    do waited = waitpid(pid_, &status, 0);
    while (waited < 0 && errno == EINTR);
    pid_ = -1;
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      const std::string words = Said();
      return Error("lp non ha accettato il lavoro" +
                   (words.empty() ? std::string() : ": " + words));
    }
    return {};
  }

 private:
  // What lp wrote on its standard error, its lines joined, at most a few hundred bytes of it.
  std::string Said() const {
    if (!said_ || std::fseek(said_, 0, SEEK_SET) != 0) return {};
    char buffer[512];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, said_);
    std::string words;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(buffer[i]);
      if (c == '\n' || c == '\r' || c == '\t') {
        if (!words.empty() && words.back() != ' ') words += ' ';
      } else if (c >= 0x20 && c != 0x7F) {
        words += static_cast<char>(c);
      }
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    return words;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  std::FILE* said_ = nullptr;
};

}  // namespace

Error RawPrintJob::Open(const std::string& queue, const std::string& title,
                        const std::string& media, std::unique_ptr<RawPrintJob>* job) {
  auto lp = std::make_unique<LpJob>();
  if (Error e = lp->Start(queue, title, media)) return e;
  *job = std::move(lp);
  return {};
}

#endif

}  // namespace codicebarre::platform
