// The few services of the utility component that differ per operating
// system; MiscPlatform_unix.cpp and MiscPlatform_win.cpp implement them.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qn::misc_platform {

// Full path of the running executable; empty when it cannot be found.
QString executablePath();

// Starts `program` with `arguments` in `workingDir` (the current folder when
// empty) as the leader of a new process group, without inherited handles or
// waiting. Fills the process and main-thread ids; false if it cannot start.
bool startProcess(const QString &program, const QStringList &arguments, const QString &workingDir, qint64 &processId,
                  qint64 &threadId);

// Ends a process started by startProcess at once and releases what the
// system still holds for it. True only when both steps succeed.
bool endProcess(qint64 processId, qint64 threadId);

// Renames `from` to `to` in one step, replacing an existing `to` (a link at
// `to` is replaced, not followed). False with the system's reason in *why.
bool renameOver(const QString &from, const QString &to, QString *why);

} // namespace qn::misc_platform
