/*
 * Builds the names and folders the error container works with, and checks which folders can be
 * written. The free functions derive the application name, the log file name and the folder for
 * the tool's own files from the executable's name and the platform layer. TFolders keeps four
 * folder texts, and its setters normalise every non-empty one to end with the platform delimiter.
 * TAccessTo records, per folder kind, whether a folder could be created and a test file written
 * and deleted there. TLogFile holds the log file's name and format, and switching the format
 * renames a ".txt"/".csv" extension.
 */
#include "errors/ErrorFolders.h"

#include "errors/CommonErrorTypes.h"
#include "errors/ErrorPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace qn::errors {

namespace {

// The extension of a file name with its dot (".exe"), or empty.
QString extensionOf(const QString &fileName)
{
    // QFileInfo::suffix is the text after the last dot, so "pack.tar.gz" gives ".gz"; a name with
    // no dot gives an empty suffix and so no extension.
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

QString applicationNameOf(const QString &exeFileName)
{
    // Replace removes every case-insensitive occurrence of the extension, not only the last one:
    // "a.exe.EXE" has extension ".EXE" and becomes "a".
    QString name = exeFileName;
    const QString ext = extensionOf(exeFileName);
    if (!ext.isEmpty())
        name.replace(ext, QString(), Qt::CaseInsensitive);
    return name.replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString logFileNameOf(const QString &exeFileName, bool blanksToUnderscores)
{
    // The file name is "log.txt" preceded by an underscore, so "run.sh" gives "run_log.txt".
    static const QString kSuffix = QStringLiteral("_log.txt");
    const QString ext = extensionOf(exeFileName);
    QString name =
        ext.isEmpty() ? exeFileName + kSuffix : QString(exeFileName).replace(ext, kSuffix, Qt::CaseInsensitive);
    if (blanksToUnderscores)
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString executableFileName()
{
    // When the platform cannot find the executable, the path is empty and so is the file name;
    // init_LogFile checks for that.
    return QFileInfo(platform::executableFilePath()).fileName();
}

QString toolFilesFolder(TToolFiles kind, const QString &exeFolder, QString *error)
{
    const QString exe = exeFolder.isEmpty() ? QFileInfo(platform::executableFilePath()).absolutePath() : exeFolder;
    // cleanPath also removes a trailing delimiter, so the folders returned here never end in one.
    const QString portable = QDir::cleanPath(exe + QStringLiteral("/Settings"));
    // The portable folder is tested first, so on Linux too an existing "Settings" folder next to
    // the executable is used.
    if (QFileInfo(portable).isDir() || platform::toolFilesNextToExecutable())
        return portable;
    const QString base = kind == TToolFiles::Settings ? platform::configFolder() : platform::appDataFolder();
    // An empty base means the platform layer found neither an environment variable nor a
    // password-database home.
    if (base.isEmpty()) {
        // The reason is produced only when the caller passed a place for it.
        if (error)
            *error = QStringLiteral("No folder for the tool's own files: neither HOME nor XDG_%1_HOME is set and "
                                    "the user has no home folder in the password database.")
                         .arg(kind == TToolFiles::Settings ? QStringLiteral("CONFIG") : QStringLiteral("DATA"));
        return QString();
    }
    return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(kToolFolderName));
}

} // namespace qn::errors

// ---- TFolders

TFolders::TFolders(QObject *owner) : fOwner(owner)
{
    // On Linux the root is empty and all four folders stay empty until init_Folders fills them; an
    // empty folder is never tested as writable.
    const QString root = qn::errors::platform::defaultFolderRoot();
    if (root.isEmpty())
        return; // no placeholders: the folders stay unknown until the environment names them
    const QChar d = qn::errors::platform::pathDelimiter();
    // With a root R the log placeholder is R + "Log" + delimiter, and the other three folders
    // follow the same pattern.
    fLog = root + QStringLiteral("Log") + d;
    fAppData = root + QStringLiteral("AppData") + d;
    fRealApp = root + QStringLiteral("RealApp") + d;
    fPersonal = root + QStringLiteral("Personal") + d;
}

QString TFolders::check_ForPathDelimiter(const QString &sourceFolder)
{
    // The setters never reach this throw, because folderText sends empty text past it; only direct
    // callers can get it.
    if (sourceFolder.isEmpty())
        throw EFDException(QStringLiteral("The folder name is empty."));
    const QChar d = qn::errors::platform::pathDelimiter();
    // Only the platform's own delimiter is recognised: on Windows a folder ending in "/" still
    // gets "\" appended.
    return sourceFolder.endsWith(d) ? sourceFolder : sourceFolder + d;
}

void TFolders::Assign(const TFolders &source)
{
    // Going through the setters keeps the delimiter rule; the source's folders already end with
    // it, so nothing is added twice.
    setLog(source.Log());
    setAppData(source.AppData());
    setRealApp(source.RealApp());
    setPersonal(source.Personal());
}

// ---- TAccessTo

TAccessTo::TAccessTo(QObject *owner) : fOwner(owner) {}

void TAccessTo::check_AccessTo(const QString &targetFolder, TFolderTargetType folderTargetType)
{
    // The flag pointer selects which of the four results to update; it stays null for ftt_Unknown.
    bool *flag = nullptr;
    switch (folderTargetType) {
    case ftt_Log:
        flag = &fLogFolder;
        break;
    case ftt_AppData:
        flag = &fAppDataFolder;
        break;
    case ftt_RealApp:
        flag = &fRealAppFolder;
        break;
    case ftt_Personal:
        flag = &fPersonalFolder;
        break;
    case ftt_Unknown:
        break;
    }
    if (flag)
        *flag = check_AccessToFolder(targetFolder);
}

bool TAccessTo::check_AccessToFolder(const QString &targetFolder)
{
    if (targetFolder.isEmpty())
        return false;
    QDir dir(targetFolder);
    // mkpath creates any missing parents as well; a folder that cannot be created counts as not
    // writable.
    if (!dir.exists() && !QDir().mkpath(targetFolder))
        return false;
    // A uniquely named test file: a file of the user's that happens to carry the
    // test name is never overwritten or deleted.
    QString testPath;
    {
        // QTemporaryFile replaces "XXXXXX" with unique characters and creates the file only if
        // that name is not already taken.
        QTemporaryFile test(dir.filePath(QStringLiteral("test_XXXXXX.txt")));
        // Auto-removal is off so that the explicit remove below can be checked; deleting is part
        // of the test.
        test.setAutoRemove(false);
        if (!test.open())
            return false;
        testPath = test.fileName();
        // write returns the number of bytes written; "Test file\r\n" is 9 characters plus CR LF,
        // which makes 11.
        const bool written = test.write("Test file\r\n") == 11 && test.flush();
        test.close();
        if (!written || !QFileInfo::exists(testPath)) {
            QFile::remove(testPath);
            return false;
        }
    }
    // The folder passes only if the test file can also be deleted and is then gone.
    return QFile::remove(testPath) && !QFileInfo::exists(testPath);
}

// ---- TLogFile

TLogFile::TLogFile(QObject *owner)
    : fOwner(owner), fFileName(qn::errors::logFileNameOf(qn::errors::executableFileName()))
{
}

void TLogFile::setFileFormat(TLogFileFormats format)
{
    // Example: with "tool_log.txt" and csv, ".txt" is found and the name becomes "tool_log.csv";
    // "TOOL_LOG.TXT" contains no ".txt" with that exact case and stays as it is.
    fFileFormat = format;
    // The presence test is case-sensitive; the replacement is not.
    const QString from = format == TLogFileFormats::txt ? QStringLiteral(".csv") : QStringLiteral(".txt");
    const QString to = format == TLogFileFormats::txt ? QStringLiteral(".txt") : QStringLiteral(".csv");
    if (fFileName.contains(from, Qt::CaseSensitive))
        fFileName.replace(from, to, Qt::CaseInsensitive);
}

void TLogFile::Assign(const TLogFile &source)
{
    // The owner is not copied; each object keeps its own.
    fLogErrors = source.fLogErrors;
    fFileName = source.fFileName;
    fFileFormat = source.fFileFormat;
    fRowsCountLimitation = source.fRowsCountLimitation;
    fCodePage = source.fCodePage;
    fAppendFile = source.fAppendFile;
}
