// What the error folders need from the operating system; one implementation
// per platform (ErrorPlatform_unix.cpp, ErrorPlatform_win.cpp).
#pragma once

#include <QChar>
#include <QString>

namespace qn::errors::platform {

// The separator that ends every folder text ("/" on Linux, "\" on Windows).
QChar pathDelimiter();

// The user's home folder: on Linux $HOME, else the home named for the user in
// the password database; on Windows "USERPROFILE". Empty when unknown.
QString homeFolder();

// The user's application-data folder: "APPDATA"; on Linux, when that is unset,
// the XDG data home ($XDG_DATA_HOME, else the home's .local/share). Empty when unknown.
QString appDataFolder();

// The user's configuration folder: on Linux $XDG_CONFIG_HOME, else the home's
// .config; on Windows "APPDATA". Empty when unknown.
QString configFolder();

// The user's profile folder: "USERPROFILE"; on Linux, when unset, homeFolder(). Empty when unknown.
QString userProfileFolder();

// Full path of the running executable in native form; empty when unknown.
QString executableFilePath();

// Root of the placeholder folders used until the real ones are known; ends
// with the delimiter. Empty where there is no safe fixed place (Linux: a
// fixed folder under /tmp could be created first by another user), so that
// nothing is written before the user's own folders are known.
QString defaultFolderRoot();

// True where the tool keeps its own files (the loader's settings, the white
// logo) in a "Settings" folder next to the executable by default (Windows);
// false where they go to the user's configuration and data folders (Linux).
bool toolFilesNextToExecutable();

} // namespace qn::errors::platform
