/*
 * Windows side of the platform services: GetModuleFileNameW finds the executable, CreateProcessW
 * starts a program in a new process group without inherited handles, TerminateProcess ends it by
 * id, and MoveFileExW does the replacing rename. No handle is kept between calls, so endProcess
 * opens the process again from its id.
 */
#include "misc/MiscPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <iterator>
#include <string>

#include <windows.h>

namespace qn::misc_platform {

QString executablePath()
{
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    // A result equal to the buffer size means the path was cut short, so it is treated as not
    // found.
    if (n == 0 || n >= std::size(buffer))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, static_cast<int>(n)));
}

bool startProcess(const QString &program, const QStringList &arguments, const QString &workingDir, qint64 &processId,
                  qint64 &threadId)
{
    processId = 0;
    threadId = 0;
    if (program.isEmpty())
        return false;
    QString commandLine = QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"');
    for (const QString &a : arguments)
        commandLine += QLatin1Char(' ') + (a.contains(QLatin1Char(' ')) ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    // CreateProcessW may write into its command line, so it gets the writable buffer of a
    // non-const string.
    std::wstring cmd = commandLine.toStdWString();
    const std::wstring dir = QDir::toNativeSeparators(workingDir).toStdWString();
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS,
                        nullptr, workingDir.isEmpty() ? nullptr : dir.c_str(), &si, &pi))
        return false;
    // Both handles are closed at once and only the ids are kept, which is why endProcess must
    // reopen the process by id.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    processId = pi.dwProcessId;
    threadId = pi.dwThreadId;
    return true;
}

bool endProcess(qint64 processId, qint64 threadId)
{
    Q_UNUSED(threadId);
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId));
    if (!process)
        return false;
    const bool ended = TerminateProcess(process, 0) != 0;
    const bool closed = CloseHandle(process) != 0;
    return ended && closed;
}

bool renameOver(const QString &from, const QString &to, QString *why)
{
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (why)
        *why = QStringLiteral("system error %1").arg(GetLastError());
    return false;
}

} // namespace qn::misc_platform
