// What the error folders need from the operating system; one implementation
// per platform (ErrorPlatform_unix.cpp, ErrorPlatform_win.cpp).
#pragma once

#include <QChar>
#include <QString>

namespace qn::errors::platform {

// The separator that ends every folder text ("/" on Linux, "\" on Windows).
QChar pathDelimiter();

// The user's application-data folder: "APPDATA"; on Linux, when that is unset,
// the XDG data home ($XDG_DATA_HOME, else $HOME/.local/share). Empty when unknown.
QString appDataFolder();

// The user's profile folder: "USERPROFILE"; on Linux, when unset, $HOME. Empty when unknown.
QString userProfileFolder();

// Full path of the running executable in native form; empty when unknown.
QString executableFilePath();

// Root of the placeholder folders used until the real ones are known; ends with the delimiter.
QString defaultFolderRoot();

} // namespace qn::errors::platform
