// Writing files so that nothing half-written or misdirected is left behind:
// a whole file goes to a temporary file beside its target and is renamed over
// the target only once it is complete. Used for the exports, the logo files,
// the loader's settings and the error log.
#pragma once

#include <QByteArray>
#include <QString>

namespace qn::files {

enum class TTarget : quint8 {
    // A file the user named: a symbolic link there is followed, and the file it
    // leads to is replaced.
    UserChosen,
    // A file the tool keeps for itself in one of its folders: a symbolic link
    // there that leads out of that folder is refused, nothing is written.
    OwnFolder,
};

// Writes bytes to path through "<path>.XXXXXX.part" in the same folder. The
// leftovers of an earlier write of the same target that was killed before its
// rename are removed first. False with a message naming the file in *error
// when it fails; the target is then as it was.
bool writeFile(const QString &path, const QByteArray &bytes, TTarget target, QString *error = nullptr);

// The path a write of `path` would replace (links followed for UserChosen),
// or empty with the reason in *error (a link out of the folder for OwnFolder).
QString resolveTarget(const QString &path, TTarget target, QString *error = nullptr);

// Empty when a file can be written at path (its folder exists and lets a
// file be created there, and path is not a folder); otherwise a message that
// names the path and says what is wrong. Checked before a long operation
// whose result goes to path, so that the work is not done in vain.
QString outputPathProblem(const QString &path);

// Removes the temporary files "<path>.XXXXXX.part" (regular files only) that
// an interrupted write left beside path. Returns how many were removed.
int removeStaleTemporaries(const QString &path);

// True when name is a temporary file of a write of targetName.
bool isTemporaryOf(const QString &name, const QString &targetName);

} // namespace qn::files
