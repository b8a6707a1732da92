/*
 * Reads and writes whole files under size limits, with Czech messages built from errno.
 * ReadFileBytes opens without blocking, accepts only regular files, checks the fstat size, then
 * reads through ReadAtMost. ReadAtMost stops one byte past the limit, so a file that grows while
 * being read is still caught. ReadStreamBytes applies the same cap to an already open descriptor.
 * WriteFileAtomic deletes stale temporaries, writes and syncs a mkstemp file beside the target,
 * then renames it over the target.
 */
#include "rules/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace kel {

namespace fs = std::filesystem;

namespace {

// Whole megabytes, rounded up: a file one byte past 32 MB shows as 33.
std::string Mb(std::uint64_t ABytes) {
  // Rounds up: 0 bytes gives 0 MB, and 1 byte gives 1 MB.
  return std::to_string((ABytes + (1u << 20) - 1) >> 20) + " MB";
}

std::string TooBig(std::uint64_t ABytes, size_t AMax, const std::string& AName) {
  return "soubor je příliš velký (" + Mb(ABytes) + ", nejvýš " + Mb(AMax) + "): " + AName;
}

// Reads to the end, but never more than AMax + 1 bytes: one byte past the limit tells.
bool ReadAtMost(int fd, size_t AMax, std::string& out) {
  char buf[1 << 16];
  while (out.size() <= AMax) {
    // With AMax 10 and 4 bytes already read, at most 7 more are requested.
    const size_t want = std::min(sizeof buf, AMax + 1 - out.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // End of file, with the data within the limit.
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, std::string& err,
                                         size_t AMaxBytes) {
  // Non-blocking, so a FIFO without a writer cannot hold the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    err = "nelze číst soubor: " + path;
    // A missing file or path part gets only the path. Any other failure appends the system text.
    if (e != ENOENT && e != ENOTDIR) err += " (" + SystemErrorText(e) + ")";
    return std::nullopt;
  }
  struct stat sb {};
  std::optional<std::string> bytes;
  // A failed fstat is reported as not a regular file too, so directories, FIFOs and devices are
  // all refused here.
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    err = "soubor není běžný soubor: " + path;
  } else if (static_cast<std::uint64_t>(sb.st_size) > AMaxBytes) {
    err = TooBig(static_cast<std::uint64_t>(sb.st_size), AMaxBytes, path);
  } else {
    std::string s;
    s.reserve(static_cast<size_t>(sb.st_size));
    // A read error uses errno from the failed read, before close can change it.
    if (!ReadAtMost(fd, AMaxBytes, s))
      err = "nelze číst soubor: " + path + " (" + SystemErrorText(errno) + ")";
    else if (s.size() > AMaxBytes)  // grew while being read
      err = TooBig(s.size(), AMaxBytes, path);
    else
      bytes = std::move(s);
  }
  ::close(fd);
  // Empty on any failure, with err set.
  return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::string err;
  // For callers that need no message; the limit is the other overload's default.
  return ReadFileBytes(path, err);
}

// No size is known in advance, so only the capped read guards the limit. fd is not closed here.
std::optional<std::string> ReadStreamBytes(int fd, const std::string& name, std::string& err,
                                           size_t AMaxBytes) {
  std::string s;
  if (!ReadAtMost(fd, AMaxBytes, s)) {
    err = "nelze číst " + name + " (" + SystemErrorText(errno) + ")";
    return std::nullopt;
  }
  if (s.size() > AMaxBytes) {
    err = name + " je příliš dlouhý (nejvýš " + Mb(AMaxBytes) + ")";
    return std::nullopt;
  }
  return s;
}

std::string SystemErrorText(int e) {
  // Common codes get short phrases; any other gives its number and strerror text.
  switch (e) {
    case EACCES:
    case EPERM:
      return "přístup odepřen";
    case EROFS:
      return "disk je jen pro čtení";
    case ENOSPC:
      return "na disku není místo";
    case EDQUOT:
      return "překročena kvóta disku";
    case EFBIG:
      return "soubor by překročil povolenou velikost";
    case ENOENT:
      return "složka neexistuje";
    case ENOTDIR:
      return "část cesty není složka";
    case EISDIR:
      return "je to složka";
    case ENAMETOOLONG:
      return "cesta je příliš dlouhá";
    case EIO:
      return "chyba čtení nebo zápisu disku";
    default:
      return "systémová chyba " + std::to_string(e) + " (" + std::strerror(e) + ")";
  }
}

namespace {

// A writer killed before its rename leaves "NAME.tmpXXXXXX" behind. Younger ones may be a
// write in progress in another process, so they stay.
constexpr auto kStaleTempAge = std::chrono::minutes(10);

bool IsOwnTempName(std::string_view n) {
  constexpr std::string_view kTag = ".tmp";
  constexpr size_t kRandom = 6;  // mkstemp's letters and digits
  // The name must have at least one character before ".tmp" plus six letters or digits:
  // "save.json.tmpAb12Cd" matches, while "notes.tmpAb12Cd" fails the test below.
  if (n.size() <= kTag.size() + kRandom) return false;
  const std::string_view base = n.substr(0, n.size() - kTag.size() - kRandom);
  if (n.substr(base.size(), kTag.size()) != kTag) return false;
  for (char c : n.substr(n.size() - kRandom))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  // Only the kinds of file we write: JSON (with its ".bad" copies) and exported text.
  return base.find(".json") != std::string_view::npos || base.ends_with(".txt");
}

void RemoveStaleTemps(const fs::path& ADir) {
  std::error_code ec;
  const auto cutoff = fs::file_time_type::clock::now() - kStaleTempAge;
  // An empty parent means the current directory. Errors end the scan quietly, and failures to
  // remove are ignored.
  for (fs::directory_iterator it(ADir.empty() ? fs::path(".") : ADir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!IsOwnTempName(it->path().filename().string())) continue;
    std::error_code fe;
    // symlink_status does not follow links, so a link with a matching name is left alone.
    if (!fs::is_regular_file(it->symlink_status(fe))) continue;
    const auto t = fs::last_write_time(it->path(), fe);
    if (!fe && t < cutoff) fs::remove(it->path(), fe);
  }
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& err,
                     unsigned mode) {
  // Runs before this write's own temporary exists. A young temporary is kept anyway by the age
  // cutoff.
  RemoveStaleTemps(fs::path(path).parent_path());
  // The temporary sits beside the target, so the rename stays within one filesystem.
  std::string tmpl = path + ".tmpXXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    err = "nelze vytvořit dočasný soubor u " + path + ": " + SystemErrorText(errno);
    return false;
  }
  // On failure the temporary is closed and removed, leaving the target untouched.
  auto fail = [&](const char* what) {
    err = std::string(what) + " " + path + ": " + SystemErrorText(errno);
    ::close(fd);
    ::unlink(tmpl.c_str());
    return false;
  };
  // mkstemp creates the file with mode 0600; fchmod sets the requested mode, and umask does not
  // apply to it.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return fail("nelze nastavit práva");
  const char* p = bytes.data();
  size_t left = bytes.size();
  // write may take fewer bytes than asked, so the loop resumes after the part already written.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("nelze zapsat");
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The contents reach the disk before the rename can expose them under the target's name.
  if (::fsync(fd) != 0) return fail("nelze uložit na disk");
  if (::close(fd) != 0) {
    err = std::string("nelze zavřít ") + path + ": " + SystemErrorText(errno);
    ::unlink(tmpl.c_str());
    return false;
  }
  // rename replaces the target in one step, so readers see either the whole old file or the whole
  // new one.
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    err = std::string("nelze přejmenovat na ") + path + ": " + SystemErrorText(errno);
    ::unlink(tmpl.c_str());
    return false;
  }
  return true;
}

}  // namespace kel
