/*
 * Linux side of the platform services: the executable's path comes from the application object or
 * /proc, a process starts through posix_spawnp, a forced end sends SIGKILL and reaps the child,
 * and the rename is std::rename. Each function reports failure only through its return value and
 * keeps no state between calls.
 */
#include "misc/MiscPlatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace qn::misc_platform {

QString executablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object, the /proc link is resolved; canonicalFilePath gives empty
    // when it cannot be resolved, which keeps the empty-on-failure rule.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool startProcess(const QString &program, const QStringList &arguments, const QString &workingDir, qint64 &processId,
                  qint64 &threadId)
{
    processId = 0;
    threadId = 0;
    if (program.isEmpty())
        return false;
    // A path is taken relative to our own current folder, not the child's.
    const QString path = program.contains(u'/') ? QFileInfo(program).absoluteFilePath() : program;
    // storage is complete before argv takes its pointers, so no later push_back can move the
    // buffers argv points into; both outlive the spawn call.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(path));
    for (const QString &a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // dir is declared outside the if so its buffer lives until posix_spawnp uses the chdir action,
    // which runs in the child before the program is looked up.
    const QByteArray dir = QFile::encodeName(workingDir);
    if (!workingDir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0); // its own process group
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    processId = pid;
    threadId = pid; // the main thread's id is the process id
    return true;
}

bool endProcess(qint64 processId, qint64 threadId)
{
    Q_UNUSED(threadId);
    if (processId <= 0)
        return false;
    const auto pid = static_cast<pid_t>(processId);
    if (::kill(pid, SIGKILL) != 0)
        return false;
    int status = 0;
    pid_t r;
    // waitpid reaps the killed child so no zombie is left, and it retries when a signal interrupts
    // the wait.
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r == pid;
}

bool renameOver(const QString &from, const QString &to, QString *why)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace qn::misc_platform
