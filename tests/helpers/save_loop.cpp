// kel_save_loop DIR KIND: saves the two versions of one kind of player file into DIR in
// turn, through the game's own writers, until it is killed. Prints one line once the first
// save is done, so the crash test kills it only in the middle of saving.
#include <cstdio>
#include <cstring>
#include <string>

#include "records/save_kinds.h"

int main(int argc, char** argv) {
  using namespace kel::testing;
  if (argc != 3) {
    std::fprintf(stderr, "usage: kel_save_loop DIR KIND\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (TSaveKind kind : kSaveKinds) {
    if (std::strcmp(argv[2], SaveKindName(kind)) != 0) continue;
    TSaveVersions versions(kind);
    std::string err;
    for (unsigned n = 0;; ++n) {
      if (!versions.Save(dir, static_cast<int>(n & 1), err)) {
        std::fprintf(stderr, "kel_save_loop: %s\n", err.c_str());
        return 1;
      }
      if (n == 0) {
        std::printf("saving\n");
        std::fflush(stdout);
      }
    }
  }
  std::fprintf(stderr, "kel_save_loop: unknown kind %s\n", argv[2]);
  return 2;
}
