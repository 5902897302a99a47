/*
 * Windows answers for the error folders, taken straight from the USERPROFILE and APPDATA
 * environment variables. The executable's path comes from Qt, or else from the module file name.
 * The placeholder root is fixed, and the tool's own files live next to the executable.
 */
#include "errors/ErrorPlatform.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

#include <iterator>

namespace qn::errors::platform {

QChar pathDelimiter()
{
    return u'\\';
}

QString homeFolder()
{
    return qEnvironmentVariable("USERPROFILE");
}

QString appDataFolder()
{
    return qEnvironmentVariable("APPDATA");
}

QString configFolder()
{
    return qEnvironmentVariable("APPDATA");
}

QString userProfileFolder()
{
    return qEnvironmentVariable("USERPROFILE");
}

QString executableFilePath()
{
    if (QCoreApplication::instance())
        return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    // 32768 wide characters covers the longest extended path; a result that fills the whole buffer
    // is treated as cut short.
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    if (n == 0 || n >= std::size(buffer))
        return QString();
    return QString::fromWCharArray(buffer, int(n));
}

QString defaultFolderRoot()
{
    return QStringLiteral("C:\\VelmarApplications\\");
}

bool toolFilesNextToExecutable()
{
    return true;
}

} // namespace qn::errors::platform
