#pragma once
// A CUPS daemon of a test's own: its configuration, spool, socket and logs in a temporary folder,
// started in a mount namespace of its own where that folder stands for /etc/cups (the one place
// cups-pdf reads its settings from). POSIX, run as root.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/command.h"

extern char** environ;

namespace codicebarre::testing {

namespace cups_detail {
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

}  // namespace cups_detail

// The daemon, started in the constructor and stopped (bounded) by the destructor.
class CupsDaemon {
 public:
  // fileDevice: queues whose device is a file (FileDevice Yes), and a backend of the test's own,
  // "capture:NAME", that writes each job as it reaches the device into Out()/NAME: CUPS 2.4
  // sends a raw job to a file: device nowhere (no filter and no backend run for it).
  explicit CupsDaemon(std::filesystem::path dir, bool fileDevice = false)
      : dir_(std::move(dir)), fileDevice_(fileDevice) {}
  ~CupsDaemon() { Stop(); }

  // Empty when it runs and takes requests; otherwise why not.
  std::string Start() {
    const std::filesystem::path etc = dir_ / "etc";
    for (const char* sub : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log", "out",
                            "anonymous", "cups-pdf-spool"})
      std::filesystem::create_directories(dir_ / sub);
    std::filesystem::permissions(dir_ / "spool/tmp",
                                 std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const std::string d = dir_.string();
    // Paths as the daemon and cups-pdf see them inside the namespace: /etc/cups is etc/.
    cups_detail::WriteFile(etc / "cups-files.conf",
                           "ServerRoot /etc/cups\nRequestRoot " + d + "/spool\nCacheDir " + d +
                               "/cache\nStateDir " + d + "/state\nTempDir " + d +
                               "/spool/tmp\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                               "/log/access_log\nPageLog " + d + "/log/page_log\nFileDevice " +
                               (fileDevice_ ? "Yes" : "No") + "\nSandboxing Relaxed\n");
    if (fileDevice_) {
      // The programs of CUPS but its backends, and the capture backend (0700: run as root).
      std::filesystem::create_directories(dir_ / "lib/backend");
      for (const char* sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"})
        std::filesystem::create_directory_symlink(std::filesystem::path("/usr/lib/cups") / sub,
                                                  dir_ / "lib" / sub);
      cups_detail::WriteFile(dir_ / "lib/backend/capture",
                             "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" "
                             "\"capture\"'; exit 0; }\n"
                             // A DYMO LabelWriter's driver asks the printer's status between
                             // lines and waits minutes without an answer: each request answered
                             // on the back channel (fd 3) with 02, which it takes as ready.
                             "[ -e /dev/fd/3 ] && { head -c 4096 /dev/zero | tr '\\000' '\\002' "
                             ">&3 & }\ncat ${6:-} > " +
                                 d + "/out/\"${DEVICE_URI#capture:}\"\n");
      std::filesystem::permissions(dir_ / "lib/backend/capture", std::filesystem::perms::owner_all);
      cups_detail::WriteFile(
          etc / "cups-files.conf", "ServerBin " + d + "/lib\n" + [&] {
            std::ifstream in(etc / "cups-files.conf");
            return std::string(std::istreambuf_iterator<char>(in), {});
          }());
    }
    cups_detail::WriteFile(etc / "cupsd.conf",
                           "Listen " + Socket().string() +
                               "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                               "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                               "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                               "    Order allow,deny\n    Allow all\n  </Limit>\n"
                               "</Policy>\n");
    cups_detail::WriteFile(etc / "cups-pdf.conf",
                           "Out " + d + "/out\nAnonDirName " + d + "/anonymous\nSpool " + d +
                               "/cups-pdf-spool\nLog " + d + "/log\nUserUMask 0022\nTitlePref 0\n");
    const std::string script = "mount --bind " + ShellQuoted(etc) +
                               " /etc/cups && exec /usr/sbin/cupsd -f -c /etc/cups/cupsd.conf "
                               "-s /etc/cups/cups-files.conf";
    const std::string log = (dir_ / "log/cupsd.out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* argv[] = {"unshare", "--mount", "--propagation", "private",
                          "sh",      "-c",      script.c_str(),  nullptr};
    const int spawned =
        posix_spawnp(&pid_, "unshare", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      return "unshare non parte";
    }
    for (int i = 0; i < 100; ++i) {
      if (Client("lpstat -r")) return {};
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        std::ifstream in(log);
        return "cupsd non parte: " + std::string(std::istreambuf_iterator<char>(in), {});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "cupsd non risponde entro 10 s";
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::filesystem::path Socket() const { return dir_ / "s"; }
  // The daemon's own words, for a failure's message.
  std::string Log() const {
    std::string text;
    for (const char* name : {"log/cupsd.out", "log/error_log"}) {
      std::ifstream in(dir_ / name);
      text += std::string("\n--- ") + name + ":\n" +
              std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
  }
  std::filesystem::path Out() const { return dir_ / "out"; }
  std::string Env() const { return "CUPS_SERVER=" + ShellQuoted(Socket()) + " "; }
  // A client command against this daemon; whether it succeeded.
  bool Client(const std::string& command, std::string* output = nullptr) const {
    const auto run = testing::RunCommand(Env() + command + " 2>&1");
    if (output) *output = run ? run->output : std::string();
    return run && run->succeeded;
  }

 private:
  std::filesystem::path dir_;
  bool fileDevice_ = false;
  pid_t pid_ = -1;
};

}  // namespace codicebarre::testing
