// Whole-file reads and atomic writes, shared by every store of player data.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

// No file we read is larger; formats with a smaller limit pass their own.
inline constexpr size_t kMaxReadFileBytes = 32u << 20;

// The bytes of a regular file of at most AMaxBytes, or nothing with the Czech reason in
// AError. A folder, FIFO or device is refused before the first read, so nothing blocks
// and nothing reads on without end.
std::optional<std::string> ReadFileBytes(const std::string& APath, std::string& AError,
                                         size_t AMaxBytes = kMaxReadFileBytes);
std::optional<std::string> ReadFileBytes(const std::string& APath);

// An open stream (standard input) read to its end; more than AMaxBytes is refused, with
// AName in the reason.
std::optional<std::string> ReadStreamBytes(int AFd, const std::string& AName, std::string& AError,
                                           size_t AMaxBytes = kMaxReadFileBytes);

// Writes a temporary file in the same folder, flushes it to disk and renames it over
// APath, so a crash or a full disk leaves the old file whole. AMode sets the permissions
// of the new file (0600 for files holding secrets). False with AError on any failure;
// the old file is then untouched. First it removes the temporary files that writers
// killed in that folder left behind, once they are ten minutes old.
bool WriteFileAtomic(const std::string& APath, std::string_view ABytes, std::string& AError,
                     unsigned AMode = 0644);

// Why a file operation failed, in Czech, for an errno value: "přístup odepřen", "disk je jen
// pro čtení", "soubor by překročil povolenou velikost" ...
std::string SystemErrorText(int AErrno);

// The UTF-8 byte-order mark some of our files start with.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace kel
