#include "rules/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kel {

std::optional<std::string> ReadFileBytes(const std::string& path) {
  // A folder opens like a file and then throws on the first read; readers never throw.
  try {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return std::nullopt;
    return s;
  } catch (...) {
    return std::nullopt;
  }
}

std::string SystemErrorText(int e) {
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

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& err,
                     unsigned mode) {
  std::string tmpl = path + ".tmpXXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    err = "nelze vytvořit dočasný soubor u " + path + ": " + SystemErrorText(errno);
    return false;
  }
  auto fail = [&](const char* what) {
    err = std::string(what) + " " + path + ": " + SystemErrorText(errno);
    ::close(fd);
    ::unlink(tmpl.c_str());
    return false;
  };
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return fail("nelze nastavit práva");
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("nelze zapsat");
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("nelze uložit na disk");
  if (::close(fd) != 0) {
    err = std::string("nelze zavřít ") + path + ": " + SystemErrorText(errno);
    ::unlink(tmpl.c_str());
    return false;
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    err = std::string("nelze přejmenovat na ") + path + ": " + SystemErrorText(errno);
    ::unlink(tmpl.c_str());
    return false;
  }
  return true;
}

}  // namespace kel
