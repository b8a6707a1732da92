// Whole-file reads and atomic writes, shared by every store of player data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kel {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& APath);

// Writes a temporary file in the same folder, flushes it to disk and renames it over
// APath, so a crash or a full disk leaves the old file whole. AMode sets the permissions
// of the new file (0600 for files holding secrets). False with AError on any failure;
// the old file is then untouched.
bool WriteFileAtomic(const std::string& APath, std::string_view ABytes, std::string& AError,
                     unsigned AMode = 0644);

// Why a file operation failed, in Czech, for an errno value: "přístup odepřen", "disk je jen
// pro čtení", "soubor by překročil povolenou velikost" ...
std::string SystemErrorText(int AErrno);

// The UTF-8 byte-order mark some of our files start with.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace kel
