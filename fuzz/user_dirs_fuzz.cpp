// The desktop's user-dirs.dirs, read to find the documents folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/user_dirs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kel::DocumentsFromUserDirs(std::string_view(reinterpret_cast<const char*>(data), size),
                                   "/home/kapitan");
  return 0;
}
