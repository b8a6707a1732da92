/*
 * Keeps the replay list's data apart from any widget and packs chosen replays into a zip.
 * TReplayPick holds the file paths and a parallel vector of selection flags, both reset together
 * by Load. PackReplays reads every file into memory first, builds the archive in a memory buffer
 * with libzip, and writes the finished bytes to disk in one atomic step. ReplayPackText turns that
 * result into the player's message.
 */
#include "app/replay/replay_list.h"

#include <zip.h>

#include <filesystem>
#include <memory>

#include "records/user_dirs.h"
#include "rules/file_io.h"
#include "rules/format.h"
#include "rules/text_util.h"

namespace kel {

void TReplayPick::Load(std::vector<std::string> AFiles) {
  FFiles = std::move(AFiles);
  // Every flag starts false and both vectors get the same length; SelectedFiles relies on this
  // when it indexes FSel inside its loop over FFiles.
  FSel.assign(FFiles.size(), false);
}

bool TReplayPick::Selected(int AIndex) const {
  return AIndex >= 0 && AIndex < static_cast<int>(FSel.size()) && FSel[static_cast<size_t>(AIndex)];
}

void TReplayPick::Toggle(int AIndex) {
  if (AIndex >= 0 && AIndex < static_cast<int>(FSel.size()))
    FSel[static_cast<size_t>(AIndex)] = !FSel[static_cast<size_t>(AIndex)];
}

void TReplayPick::ToggleAll() {
  // With 3 rows and all 3 selected, all is true and every flag is cleared; with 2 of 3 selected,
  // every flag is set. An empty list stays empty.
  const bool all = !FSel.empty() && Count() == static_cast<int>(FSel.size());
  FSel.assign(FFiles.size(), !all);
}

int TReplayPick::Count() const {
  int n = 0;
  for (bool s : FSel) n += s ? 1 : 0;
  return n;
}

std::vector<std::string> TReplayPick::SelectedFiles() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < FFiles.size(); ++i)
    if (FSel[i]) out.push_back(FFiles[i]);
  return out;
}

std::string ReplayRowText(const std::string& APath) {
  TReplay r;
  std::string text =
      r.LoadFromFile(APath) ? r.Summary() : std::filesystem::path(APath).filename().string();
  // Line breaks and tabs in a summary become spaces so each row stays on one line before trimming.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return std::string(Trim(text));
}

std::string ReplayRowLabel(bool ASelected, const std::string& AText) {
  return (ASelected ? "☑ " : "☐ ") + AText;
}

std::string ReplayZipPath(const std::string& ADir, const TLocalDateTime& AWhen) {
  // Keeps only the first 13 characters of the file timestamp, the date-and-minute part of the
  // name.
  const std::string base = "bitvy_" + FormatReplayTime(AWhen, rtFile).substr(0, 13);
  std::error_code ec;
  std::string path = JoinPath(ADir, base + ".zip");
  // Suffixes start at _2 and stop after _999, returning the last name tried. An error while
  // checking counts as the name not existing.
  for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
    path = JoinPath(ADir, base + "_" + std::to_string(n) + ".zip");
  return path;
}

namespace {

struct TZipCloser {
  void operator()(zip_t* AZip) const { zip_discard(AZip); }
};

std::string ZipErrorText(zip_error_t* AError) {
  return std::string("chyba zipu: ") + zip_error_strerror(AError);
}

}  // namespace

TReplayPack PackReplays(const std::vector<std::string>& AFiles, const std::string& AZipPath) {
  TReplayPack out;
  // Read first: a file that is gone is left out, and nothing half-built reaches the disk.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string& f : AFiles) {
    std::string err;
    std::optional<std::string> bytes = ReadFileBytes(f, err);
    if (!bytes) {
      out.Missing.push_back(f);
      continue;
    }
    entries.emplace_back(std::filesystem::path(f).filename().string(), std::move(*bytes));
  }
  if (entries.empty()) {
    out.Error = "žádný z vybraných záznamů už neexistuje";
    return out;
  }

  zip_error_t zerr;
  zip_error_init(&zerr);
  // An empty, growable memory source: the archive is written into it rather than to a file.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  if (!buffer) {
    out.Error = ZipErrorText(&zerr);
    zip_error_fini(&zerr);
    return out;
  }
  std::unique_ptr<zip_t, TZipCloser> archive(zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr));
  if (!archive) {
    out.Error = ZipErrorText(&zerr);
    zip_source_free(buffer);
    zip_error_fini(&zerr);
    return out;
  }
  // The buffer outlives the archive: its bytes are read after the close.
  zip_source_keep(buffer);
  for (const auto& [name, bytes] : entries) {
    // The source points at the bytes held in entries, which stay alive until zip_close reads them.
    zip_source_t* src = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
    const zip_int64_t idx =
        src ? zip_file_add(archive.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
            : -1;
    if (idx < 0) {
      // After a failed add the archive does not own the source, so it is freed here. The buffer's
      // kept reference is dropped too, and TZipCloser discards the archive on return.
      if (src) zip_source_free(src);
      out.Error = ZipErrorText(zip_get_error(archive.get()));
      zip_source_free(buffer);
      return out;
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 9);
  }
  if (zip_close(archive.get()) != 0) {
    out.Error = ZipErrorText(zip_get_error(archive.get()));
    zip_source_free(buffer);
    return out;
  }
  // A successful zip_close has already freed the archive, so the guard must not discard it again.
  archive.release();

  std::string data;
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
    data.resize(static_cast<size_t>(st.size));
    const zip_int64_t got = zip_source_read(buffer, data.data(), st.size);
    zip_source_close(buffer);
    if (got != static_cast<zip_int64_t>(st.size)) data.clear();
  }
  zip_source_free(buffer);
  zip_error_fini(&zerr);
  if (data.empty()) {
    out.Error = "zip nejde sestavit";
    return out;
  }
  std::string err;
  const std::string dir = std::filesystem::path(AZipPath).parent_path().string();
  // err stays empty when EnsureDir fails, because WriteFileAtomic is then not called; that choice
  // picks the message below.
  if ((!dir.empty() && !EnsureDir(dir)) || !WriteFileAtomic(AZipPath, data, err)) {
    out.Error = err.empty() ? "složku nejde vytvořit: " + dir : err;
    return out;
  }
  out.Ok = true;
  out.Packed = static_cast<int>(entries.size());
  return out;
}

std::string ReplayPackText(const TReplayPack& APack, int ASelected, const std::string& AZipPath) {
  if (!APack.Ok) return "Nejde poslat: " + APack.Error;
  // For example, "3 bitev uloženo:" and the zip path. Any missing files follow, with how many of
  // ASelected were left out.
  std::string text = Fmt("%d bitev uloženo:\n%s", APack.Packed, AZipPath);
  if (!APack.Missing.empty()) {
    text +=
        Fmt("\n\nVynecháno %d z %d (soubor už neexistuje):", static_cast<int>(APack.Missing.size()),
            ASelected);
    for (const std::string& m : APack.Missing)
      text += "\n" + std::filesystem::path(m).filename().string();
  }
  return text;
}

}  // namespace kel
