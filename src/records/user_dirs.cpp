/*
 * Finds the user's home, documents, executable and data folders on Linux and offers small folder
 * helpers. DocumentsDir tries the SetDocumentsDir override, two environment variables, the XDG
 * user-dirs file and finally home + "/Documents", in that order.
 */
#include "records/user_dirs.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "rules/file_io.h"
#include "rules/text_util.h"

namespace kel {

namespace {

std::string& DocumentsOverride() {
  static std::string path;
  return path;
}

std::string Env(const char* AName) {
  const char* v = std::getenv(AName);
  // An unset variable and an empty one both give "", and callers treat both as absent.
  return v ? std::string(v) : std::string();
}

std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  // No HOME (services, cron): the password database still knows the folder.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string XdgDocumentsFromConfig(const std::string& AHome) {
  std::string cfg = Env("XDG_CONFIG_HOME");
  if (cfg.empty()) cfg = AHome + "/.config";
  // A file that cannot be read gives "", and DocumentsDir moves on to home + "/Documents".
  const auto bytes = ReadFileBytes(cfg + "/user-dirs.dirs");
  return bytes ? DocumentsFromUserDirs(*bytes, AHome) : std::string();
}

}  // namespace

std::string DocumentsFromUserDirs(std::string_view AText, const std::string& AHome) {
  for (std::string_view line : SplitLines(AText)) {
    line = Trim(line);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::string_view v = Trim(line.substr(kKey.size()));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // For XDG_DOCUMENTS_DIR="$HOME/Dokumenty" and home /home/u this gives /home/u/Dokumenty; any
    // other relative value is skipped and later lines are still tried.
    if (v.substr(0, 5) == "$HOME") return AHome + std::string(v.substr(5));
    if (!v.empty() && v.front() == '/') return std::string(v);
  }
  return {};
}

std::string DocumentsDir() {
  if (!DocumentsOverride().empty()) return DocumentsOverride();
  if (std::string e = Env("KEL_DOCUMENTS_DIR"); !e.empty()) return e;
  if (std::string e = Env("XDG_DOCUMENTS_DIR"); !e.empty()) return e;
  const std::string home = HomeDir();
  if (std::string x = XdgDocumentsFromConfig(home); !x.empty()) return x;
  return home + "/Documents";
}

void SetDocumentsDir(const std::string& APath) {
  DocumentsOverride() = APath;
}

std::string ExeDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Falls back to the current folder when /proc/self/exe cannot be read.
  if (ec || !exe.has_parent_path()) return ".";
  return exe.parent_path().string();
}

std::string UserDataDir() {
  std::string base = Env("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as is an unset one.
  if (base.empty() || base.front() != '/') base = HomeDir() + "/.local/share";
  return base + "/keelwright";
}

bool EnsureDir(const std::string& APath) {
  std::error_code ec;
  std::filesystem::create_directories(APath, ec);
  // Returns true also when the folder already existed; the error code keeps both calls from
  // throwing.
  return std::filesystem::is_directory(APath, ec);
}

bool DirWritable(const std::string& APath) {
  // A real probe file: access() says yes to root even where nothing can be written.
  std::string probe = JoinPath(APath, ".kel_probe_XXXXXX");
  // mkstemp replaces the XXXXXX in place and creates the file, so success proves a file can be
  // made there.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::string JoinPath(const std::string& ADir, const std::string& AName) {
  if (ADir.empty()) return AName;
  if (ADir.back() == '/') return ADir + AName;
  return ADir + "/" + AName;
}

}  // namespace kel
