// The captain profile file, read from disk as the game reads it at start; what was read
// must survive writing and reading again unchanged.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/profiles.h"
#include "records/user_dirs.h"

namespace {

void WriteProfile(std::string_view bytes) {
  std::FILE* f = std::fopen(kel::ProfileFilePath().c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // scripts/fuzz.sh points TMPDIR into the build folder and empties it before a run.
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kel_fuzz_profiles_XXXXXX";
  if (!::mkdtemp(dir.data())) std::abort();
  kel::SetDocumentsDir(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteProfile(std::string_view(reinterpret_cast<const char*>(data), size));
  kel::TProfileManager m;
  std::string note;
  (void)m.Load(note);
  const std::string text = m.ToFileText();
  WriteProfile(text);
  kel::TProfileManager again;
  if (!again.Load(note) || again.ToFileText() != text) std::abort();
  return 0;
}
