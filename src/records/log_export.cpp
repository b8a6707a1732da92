/*
 * Builds the export path in the documents folder and writes the log there atomically, creating the
 * folder first when needed.
 */
#include "records/log_export.h"

#include "records/user_dirs.h"
#include "rules/file_io.h"

namespace kel {

std::string LogExportPath() {
  return JoinPath(DocumentsDir(), "keelhauls_battle_log.txt");
}

bool ExportLogFile(std::string_view AText, std::string& AError) {
  AError.clear();
  const std::string dir = DocumentsDir();
  if (!EnsureDir(dir)) {
    AError = "nelze vytvořit složku dokumentů: " + dir;
    return false;
  }
  return WriteFileAtomic(LogExportPath(), AText, AError);
}

}  // namespace kel
