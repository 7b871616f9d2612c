#pragma once

#include <QString>

// Where the program keeps what it writes when its own folder is not its to
// write: an install owned by root, run by a user. Settings go to the user's
// configuration folder and the log to the user's state folder, as the XDG
// base-directory rules name them.
namespace UserFolders {

// Whether the system denies this process making files in `folder`: it is a
// folder that may not be written, or it does not exist yet and the nearest
// folder above it that exists may not be written. Judged for the process's
// effective user, so root is denied only where the file system is mounted
// read-only. A file standing where a folder belongs is no denial: the write
// there fails and says why.
bool WritingDenied(const QString &folder);

// "$XDG_CONFIG_HOME/quorvel/", else "$HOME/.config/quorvel/"; a relative
// XDG_CONFIG_HOME is ignored, as the rules say.
QString SettingsFolder();

// "$XDG_STATE_HOME/quorvel/", else "$HOME/.local/state/quorvel/".
QString StateFolder();

// `besideProgram` unless writing there is denied, else `ofUser`.
QString Writable(const QString &besideProgram, const QString &ofUser);

} // namespace UserFolders
