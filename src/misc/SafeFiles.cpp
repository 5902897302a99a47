/*
 * Writes a file whole or not at all. writeFile resolves the real target with resolveTarget and
 * clears leftovers of killed writes. It then writes the bytes into a fresh temporary beside that
 * target, made by createTemporary, and only afterwards renames it over the target through
 * renameOver. Any failure after the temporary exists removes it, so the target keeps its old
 * content. outputPathProblem runs the same resolution and temporary creation as a dry run, and
 * isTemporaryOf and removeStaleTemporaries recognise temporaries by the exact name shape
 * createTemporary makes.
 */
#include "misc/SafeFiles.h"

#include "misc/MiscPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace qn::files {

namespace {

const QString kPartSuffix = QStringLiteral(".part");
constexpr int kRandomLength = 6;
constexpr int kMostLinks = 16;

QString quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString randomPart()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < kRandomLength; ++i)
        s += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)]);
    return s;
}

// Creates a new temporary file beside target (never through a link: the name
// must not exist). Empty on failure with the reason in *why.
QString createTemporary(const QString &target, QFile &file, QString *why)
{
    // A new name is tried, up to 100 times, only when the last one already exists; any other open
    // error ends the loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = target + QLatin1Char('.') + randomPart() + kPartSuffix;
        file.setFileName(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return name;
        // exists() follows links and is false for a dangling one, while NewOnly still refuses that
        // name, so isSymLink is checked too.
        if (QFileInfo(name).exists() || QFileInfo(name).isSymLink())
            continue;
        break;
    }
    if (why)
        *why = file.errorString();
    return QString();
}

} // namespace

bool isTemporaryOf(const QString &name, const QString &targetName)
{
    // For targetName "a.txt", head is 6 and a match has 17 characters, such as
    // "a.txt.Xy12Zq.part".
    const qsizetype head = targetName.size() + 1;
    if (name.size() != head + kRandomLength + kPartSuffix.size() || !name.startsWith(targetName) ||
        name.at(targetName.size()) != QLatin1Char('.') || !name.endsWith(kPartSuffix))
        return false;
    for (qsizetype i = head; i < head + kRandomLength; ++i) {
        const QChar c = name.at(i);
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

int removeStaleTemporaries(const QString &path)
{
    const QFileInfo target(path);
    QDir dir = target.absoluteDir();
    int removed = 0;
    // The wildcard also matches names of other lengths, so each listed name is checked again with
    // isTemporaryOf.
    const QStringList names = dir.entryList({target.fileName() + QStringLiteral(".*") + kPartSuffix},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!isTemporaryOf(name, target.fileName()))
            continue;
        const QFileInfo leftover(dir.filePath(name));
        // Links and non-files are skipped, so a removal never goes through a link; only successful
        // removals are counted.
        if (leftover.isSymLink() || !leftover.isFile())
            continue;
        removed += QFile::remove(leftover.filePath()) ? 1 : 0;
    }
    return removed;
}

QString resolveTarget(const QString &path, TTarget target, QString *error)
{
    if (path.isEmpty()) {
        fail(error, QStringLiteral("No file name given."));
        return QString();
    }
    const QString folder = QFileInfo(path).absolutePath();
    QString current = QFileInfo(path).absoluteFilePath();
    // At most 16 hops are followed, so a cycle of links ends in the too-many error.
    for (int i = 0; i < kMostLinks; ++i) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString next = info.symLinkTarget();
        if (target == TTarget::OwnFolder) {
            const QString nextFolder = QFileInfo(next).absolutePath();
            const QString canonicalNext = QFileInfo(nextFolder).canonicalFilePath();
            const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
            // Each hop's folder is compared with the first folder after canonicalisation; a
            // missing folder gives an empty canonical path and is refused too.
            if (canonicalNext.isEmpty() || canonicalNext != canonicalFolder) {
                fail(error, QStringLiteral("%1 is a symbolic link to %2, outside its folder; it was not written.")
                                .arg(quoted(path), quoted(next)));
                return QString();
            }
        }
        current = next;
    }
    fail(error, QStringLiteral("%1: too many symbolic links.").arg(quoted(path)));
    return QString();
}

bool writeFile(const QString &path, const QByteArray &bytes, TTarget target, QString *error)
{
    const QString real = resolveTarget(path, target, error);
    if (real.isEmpty())
        return false;
    if (QFileInfo(real).isDir())
        return fail(error, QStringLiteral("Cannot write %1: it is a folder.").arg(quoted(path)));
    // Cleanup uses the resolved path, so leftovers beside a link's final target are found.
    removeStaleTemporaries(real);

    QFile file;
    QString why;
    const QString temporary = createTemporary(real, file, &why);
    if (temporary.isEmpty())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(quoted(path), why));
    // A replaced file keeps its permissions.
    if (QFileInfo(real).isFile())
        file.setPermissions(QFileInfo(real).permissions());
    // Unbuffered: a short write (disk full, file size limit) shows here.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        // A write of zero bytes with no error set is reported as a full disk instead of looping
        // forever.
        if (n <= 0) {
            why = file.error() == QFileDevice::NoError ? QStringLiteral("the disk is full or the file may not grow")
                                                       : file.errorString();
            file.close();
            QFile::remove(temporary);
            return fail(error, QStringLiteral("Cannot write %1: %2").arg(quoted(path), why));
        }
        done += n;
    }
    file.close();
    // Errors reported by close are checked before the rename, so a temporary that failed this
    // check never replaces the target.
    if (file.error() != QFileDevice::NoError) {
        why = file.errorString();
        QFile::remove(temporary);
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(quoted(path), why));
    }
    if (!qn::misc_platform::renameOver(temporary, real, &why)) {
        QFile::remove(temporary);
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(quoted(path), why));
    }
    return true;
}

QString outputPathProblem(const QString &path)
{
    QString why;
    const QString real = resolveTarget(path, TTarget::UserChosen, &why);
    if (real.isEmpty())
        return why;
    const QFileInfo info(real);
    if (info.isDir())
        return QStringLiteral("Cannot write %1: it is a folder.").arg(quoted(path));
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("Cannot write %1: the folder %2 does not exist.")
            .arg(quoted(path), quoted(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("Cannot write %1: %2 is not a folder.").arg(quoted(path), quoted(folder.filePath()));
    // The real test: a file can be created beside the target (as the write
    // will), and removed again.
    QFile probe;
    const QString temporary = createTemporary(real, probe, &why);
    if (temporary.isEmpty())
        return QStringLiteral("Cannot write %1: %2").arg(quoted(path), why);
    // The probe is removed at once; only its creation mattered.
    probe.close();
    QFile::remove(temporary);
    return QString();
}

} // namespace qn::files
