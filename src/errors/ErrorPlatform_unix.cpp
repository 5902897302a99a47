/*
 * Unix answers for the error folders, built from environment variables with fallbacks. HOME wins
 * over the password database. Data and configuration folders follow the XDG variables, else fixed
 * folders under the home. APPDATA and USERPROFILE are still honoured first where they are set.
 * There is no placeholder root, and the tool's own files go to the per-user folders.
 */
#include "errors/ErrorPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace qn::errors::platform {

namespace {

// An XDG variable counts only with an absolute path, as the XDG rules say.
QString xdgFolder(const char *variable)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative or empty value yields empty text, which sends the callers to their home-based
    // default.
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

QString passwordDatabaseHome()
{
    // sysconf answers -1 when the limit is indeterminate; 16384 bytes are used in that case.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    // getpwuid_r returns non-zero on error and leaves found null when the user has no entry; both
    // cases give an empty home.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return QString();
    // decodeName converts the byte path with the local file name encoding.
    const QString home = QFile::decodeName(found->pw_dir);
    return QDir::isAbsolutePath(home) ? QDir::cleanPath(home) : QString();
}

QString underHome(const char *relative)
{
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(relative));
}

} // namespace

QChar pathDelimiter()
{
    return u'/';
}

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    return passwordDatabaseHome();
}

QString appDataFolder()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    // Unlike the XDG variable, APPDATA is returned as given, without an absolute-path check.
    if (!appData.isEmpty())
        return appData;
    const QString xdg = xdgFolder("XDG_DATA_HOME");
    return xdg.isEmpty() ? underHome(".local/share") : xdg;
}

QString configFolder()
{
    const QString xdg = xdgFolder("XDG_CONFIG_HOME");
    return xdg.isEmpty() ? underHome(".config") : xdg;
}

QString userProfileFolder()
{
    const QString profile = qEnvironmentVariable("USERPROFILE");
    return profile.isEmpty() ? homeFolder() : profile;
}

QString executableFilePath()
{
    // applicationFilePath needs an application object; without one the path comes from the
    // /proc/self/exe link.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString defaultFolderRoot()
{
    return QString();
}

bool toolFilesNextToExecutable()
{
    return false;
}

} // namespace qn::errors::platform
