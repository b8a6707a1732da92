// Where player data lives on this machine. Each folder is a setting that tests (and the
// application's command line) redirect; otherwise it follows the platform's conventions.
#pragma once

#include <string>
#include <string_view>

namespace kel {

// The user's documents folder: captain profiles, user maps, log export. The override set
// here wins, then $KEL_DOCUMENTS_DIR, then the XDG documents folder ($XDG_DOCUMENTS_DIR or
// user-dirs.dirs), then $HOME/Documents. Not created here.
std::string DocumentsDir();
// XDG_DOCUMENTS_DIR from the text of user-dirs.dirs: a quoted path, absolute or starting with
// $HOME (replaced by AHome); empty when the text names none.
std::string DocumentsFromUserDirs(std::string_view AText, const std::string& AHome);
// An empty path returns to the platform default.
void SetDocumentsDir(const std::string& APath);

// The folder of the running executable (from /proc/self/exe); "." when unknown.
std::string ExeDir();

// The user's data folder for this game: $XDG_DATA_HOME or ~/.local/share, + "/keelwright".
std::string UserDataDir();

// Creates the folder (and its parents) when missing; true when it exists afterwards.
bool EnsureDir(const std::string& APath);
// True when the folder exists and a file can be created in it.
bool DirWritable(const std::string& APath);

// Joins a folder and a name with one slash.
std::string JoinPath(const std::string& ADir, const std::string& AName);

}  // namespace kel
