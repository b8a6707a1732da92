// The battle log's export file. Kept apart from the window so the crash test's helper
// writes it through the same code as the game.
#pragma once

#include <string>
#include <string_view>

namespace kel {

// "keelhauls_battle_log.txt" in the documents folder.
std::string LogExportPath();
// Writes the text (UTF-8) atomically to LogExportPath, creating the documents folder when
// missing. False with the reason in AError; an existing file is then left whole.
bool ExportLogFile(std::string_view AText, std::string& AError);

}  // namespace kel
