// Dialogs, the responsive sleep, programs and the shell, system queries,
// folders, daylight saving time, passwords and the process-wide formats.
#include "misc/FormatSettings.h"
#include "misc/MiscPlatform.h"
#include "misc/TFDMisc.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>

// ---- Dialogs --------------------------------------------------------------------

namespace {

QString captionFor(const QString &messageCaption, const QString &componentCaption)
{
    // An empty message caption falls back to the component's caption.
    return messageCaption.isEmpty() ? componentCaption : messageCaption;
}

} // namespace

void TFDMisc::myAlert(const QString &messageText, const QString &messageCaption, TMiscDialogTypes messageType)
{
    // Only inf_OkBtn shows anything, and only when a dialog provider is set; otherwise the call
    // returns silently.
    if (messageType != inf_OkBtn || !fDialogs)
        return;
    fDialogs->alert(captionFor(messageCaption, fMyMessagesCaption), messageText);
}

void TFDMisc::myInformation(const QString &messageText, const QString &messageCaption, TMiscDialogTypes messageType)
{
    if (messageType != inf_OkBtn || !fDialogs)
        return;
    fDialogs->info(captionFor(messageCaption, fMyMessagesCaption), messageText);
}

// Returns kIdYes or kIdNo; 0 means no dialog could be shown, either because no provider is set or
// because it threw. qstn_YesNo_FBtn makes Yes the default button.
int TFDMisc::myQuestion(const QString &messageText, const QString &messageCaption, TMiscDialogTypes messageType)
{
    if (!fDialogs)
        return 0;
    try {
        const bool yes = fDialogs->question(captionFor(messageCaption, fMyMessagesCaption), messageText,
                                            messageType == qstn_YesNo_FBtn);
        return yes ? kIdYes : kIdNo;
    } catch (...) {
        return 0;
    }
}

bool TFDMisc::myQuestion_Boolean(const QString &messageText, const QString &messageCaption,
                                 TMiscDialogTypes messageType)
{
    // A failed dialog (0) counts as No.
    return myQuestion(messageText, messageCaption, messageType) == kIdYes;
}

void TFDMisc::show_MyAlert(const QString &target_Message)
{
    myAlert(target_Message, QString(), inf_OkBtn);
}

void TFDMisc::show_MyInfo(const QString &target_Message)
{
    myInformation(target_Message, QString(), inf_OkBtn);
}

// Same as show_MyQuestion_Def_Yes except that No is the default button.
bool TFDMisc::show_MyQuestion_Def_No(const QString &target_Message)
{
    return myQuestion(target_Message, QString(), qstn_YesNo_SBtn) == kIdYes;
}

bool TFDMisc::show_MyQuestion_Def_Yes(const QString &target_Message)
{
    return myQuestion(target_Message, QString(), qstn_YesNo_FBtn) == kIdYes;
}

// ---- Sleeping ----------------------------------------------------------------------

void TFDMisc::sleep_ForMSec(quint32 targetMsec)
{
    // Passes of 100 ms, at least one; each pass ends at a fixed point after
    // the start, so the time spent pumping messages does not add up.
    constexpr qint64 kPass = 100;
    // Rounds up to whole passes: 250 ms gives 3 passes (300 ms), 0 ms still gives one pass.
    const qint64 passes = std::max<qint64>(1, (static_cast<qint64>(targetMsec) + kPass - 1) / kPass);
    // Every pass end is measured from this one start, so a slow pass is made up by a shorter sleep
    // in the next.
    const QDeadlineTimer start = QDeadlineTimer::current();
    for (qint64 pass = 1; pass <= passes; ++pass) {
        const QDeadlineTimer passEnd = start + pass * kPass;
        const qint64 remaining = passEnd.remainingTime();
        // A pass that is already over, for example after slow message handling, skips the sleep
        // and only pumps.
        if (remaining > 0)
            QThread::msleep(static_cast<unsigned long>(remaining));
        pumpMessages();
        const qint64 elapsed = pass * kPass;
        // The callback fires after every 10th pass, with the nominal elapsed time: 1000, 2000 and
        // so on, not the measured time.
        if (pass % 10 == 0 && fOnWaitSleepFor)
            fOnWaitSleepFor(this, static_cast<quint32>(elapsed));
    }
}

// ---- Shell and processes -------------------------------------------------------------

namespace {

// One entry per shell error code; shellErrorText picks the language by the caller's flag.
struct ShellErrorText {
    int code;
    const char16_t *english;
    const char16_t *bulgarian; // nullptr: the English text
};

// Codes without an entry here, including every success code, give no text.
constexpr ShellErrorText kShellErrors[] = {
    {0, u"The operating system is out of memory or resources.",
     u"Операционната система е с недостатъчно памет или ресурси."},
    {2, u"The specified file was not found.", u"Файлът, който се опитвате да стартирате - липсва."},
    {3, u"The specified path was not found.", u"Посочения път до файла липсва."},
    {5, u"The operating system denied access to the specified file.",
     u"Операционната система забранява достъпа до дадения файл."},
    {8, u"There was not enough memory to complete the operation.",
     u"Няма достатъчно памет за да се извърши операцията."},
    {11, u"The .exe file is invalid (non-Win32 .exe or error in .exe image).",
     u"Посочената програма е невалидна (non-Win32 .exe or error in .exe image)."},
    {26, u"A sharing violation occurred.", nullptr},
    {27, u"The file name association is incomplete or invalid.", u"Името на файла е непълно или невалидно."},
    {28, u"The DDE transaction could not be completed because the request timed out.", nullptr},
    {29, u"The DDE transaction failed.", nullptr},
    {30, u"The DDE transaction could not be completed because other DDE transactions were being processed.", nullptr},
    {31,
     u"There is no application associated with the given file name extension. This error will also be returned if you "
     u"attempt to print a file that is not printable.",
     u"Няма програма, която да е асоциирана с даденото разширение на файла. Тази грешка се връща също, ако се опитате "
     u"да изпечатате файл, който е непринтируем."},
    {32, u"The specified DLL was not found.", u"Посочения DLL файл не е намерен."},
};

// Shell result codes as the desktop shell reports them; above 32 is success.
constexpr int kShellOk = 42;
constexpr int kShellFileNotFound = 2;
constexpr int kShellPathNotFound = 3;
constexpr int kShellAccessDenied = 5;
constexpr int kShellBadExe = 11;
constexpr int kShellNoAssociation = 31;

bool isUrl(const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    // A one-letter scheme is taken as a drive letter, not a URL, and any existing path is a file
    // even if it parses as a URL.
    return url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(target);
}

} // namespace

// An empty result means success to myShellExecute; the Bulgarian text is used only when asked for
// and present, else the English one.
QString TFDMisc::shellErrorText(int code, bool bgErrorAnswer)
{
    for (const auto &e : kShellErrors)
        if (e.code == code)
            return QString::fromUtf16(bgErrorAnswer && e.bulgarian ? e.bulgarian : e.english);
    return {};
}

namespace {

// Runs a program and waits for it; the window's messages keep flowing while
// a running application is there to deliver them.
int runAndWait(QProcess &process, const QString &program, const QStringList &arguments,
               const std::function<void()> &pump)
{
    // Returns -1 when the program cannot start; waitForStarted(-1) waits without a time limit.
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    QCoreApplication *app = QCoreApplication::instance();
    // An event loop is only run on the application's own thread; elsewhere, or without an
    // application, the call simply blocks.
    if (app && app->thread() == QThread::currentThread()) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // The process may already have finished before the connection was made; checking the state
        // first keeps exec from waiting for a signal that has already gone.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        pump();
    } else {
        process.waitForFinished(-1);
    }
    // A crash gives -1, so callers cannot mix it up with an exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

bool TFDMisc::myShellExecute(quintptr targetHandle, const QString &targetOperation, const QString &targetFileName,
                             const QString &inputParameters, const QString &targetDir, int showType, bool bgErrorAnswer,
                             bool waitTheExecutoin)
{
    // The window handle and the show type are taken for compatibility and not used.
    Q_UNUSED(targetHandle);
    Q_UNUSED(showType);
    // Every check below may replace this success code with an error code; the code alone decides
    // the alert and the result at the end.
    int code = kShellOk;
    try {
        const QString verb = targetOperation.trimmed().toLower();
        const QString dir = targetDir.trimmed();
        if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
            code = kShellPathNotFound;
        } else if (verb == QLatin1String("print")) {
            // The print verb is refused up front; any other verb is handled like open.
            code = kShellNoAssociation; // no print handler on this desktop
        } else if (targetFileName.trimmed().isEmpty()) {
            code = kShellFileNotFound;
        } else {
            // The target: a URL, a file (relative to the given folder first), or a program on the PATH.
            QString target = targetFileName;
            const bool url = isUrl(target);
            if (!url) {
                QFileInfo fi(target);
                // A relative name is looked up in the given folder first, then as given, then on
                // the PATH.
                if (fi.isRelative() && !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(target)))
                    fi = QFileInfo(QDir(dir).filePath(target));
                // Only bare names are searched on the PATH; a name with a slash is taken as a
                // path.
                if (!fi.exists() && !target.contains(u'/')) {
                    const QString onPath = QStandardPaths::findExecutable(target);
                    if (!onPath.isEmpty())
                        fi = QFileInfo(onPath);
                }
                // A missing file in an existing folder is "file not found"; a missing folder is
                // "path not found".
                if (!fi.exists())
                    code = fi.absoluteDir().exists() ? kShellFileNotFound : kShellPathNotFound;
                else if (!fi.isReadable() && !fi.isDir())
                    code = kShellAccessDenied;
                target = fi.absoluteFilePath();
            }
            if (code == kShellOk) {
                const QFileInfo fi(target);
                // Only an executable regular file runs directly with the split parameters;
                // folders, documents and URLs go to xdg-open, and the parameters are then dropped.
                const bool program = !url && fi.isFile() && fi.isExecutable();
                QString executable = target;
                QStringList arguments;
                if (program) {
                    arguments = QProcess::splitCommand(inputParameters);
                } else {
                    executable = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
                    arguments = QStringList{target};
                }
                // Without xdg-open nothing can open a non-program target.
                if (executable.isEmpty()) {
                    code = kShellNoAssociation;
                } else if (waitTheExecutoin) {
                    QProcess process;
                    if (!dir.isEmpty())
                        process.setWorkingDirectory(dir);
                    const int exitCode = runAndWait(process, executable, arguments, [this] { pumpMessages(); });
                    // Exit codes are read as xdg-open's: 2 for a missing file, any other non-zero
                    // code for a missing or failed handler. A program's own exit code is not
                    // checked.
                    if (exitCode < 0 && process.error() == QProcess::FailedToStart)
                        code = program ? kShellBadExe : kShellNoAssociation;
                    else if (!program && exitCode == 2)
                        code = kShellFileNotFound; // xdg-open: the file does not exist
                    else if (!program && exitCode != 0)
                        code = kShellNoAssociation; // xdg-open: no handler, or the handler failed
                } else if (!QProcess::startDetached(executable, arguments, dir)) {
                    // A detached start reports only whether it began; its outcome is never
                    // checked.
                    code = program ? kShellBadExe : kShellNoAssociation;
                }
            }
        }
    } catch (...) {
        // An exception returns false without an alert, unlike the error codes below.
        return false;
    }
    const QString text = shellErrorText(code, bgErrorAnswer);
    if (!text.isEmpty()) {
        show_MyAlert(text);
        return false;
    }
    return true;
}

bool TFDMisc::startNewProcess(const QString &targetApplication, const QString &inputParameters,
                              const QString &targetDir, TProcessInformation &processInformation)
{
    // On success the new process's ids are written into processInformation; the parameters are
    // split as a shell command line.
    return qn::misc_platform::startProcess(targetApplication, QProcess::splitCommand(inputParameters), targetDir,
                                           processInformation.dwProcessId, processInformation.dwThreadId);
}

bool TFDMisc::terminateProcess(TProcessInformation &processInformation)
{
    // On success the record is reset to its default, so its old ids cannot be used again by
    // mistake.
    const bool ok = qn::misc_platform::endProcess(processInformation.dwProcessId, processInformation.dwThreadId);
    if (ok)
        processInformation = TProcessInformation{};
    return ok;
}

// ---- Internet connection ----------------------------------------------------------------

bool TFDMisc::connected_ToInternet()
{
    try {
        // The network-state backend needs an application object; an Unknown answer falls through
        // to the interface scan.
        if (QCoreApplication::instance() &&
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            const auto reachability = QNetworkInformation::instance()->reachability();
            if (reachability != QNetworkInformation::Reachability::Unknown)
                return reachability == QNetworkInformation::Reachability::Online;
        }
        // Without a network-state service: an interface that is up and has
        // an address beyond loopback and link-local ones.
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &ni : interfaces) {
            const auto flags = ni.flags();
            // Interfaces that are down, not running or loopback are skipped.
            if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
                (flags & QNetworkInterface::IsLoopBack))
                continue;
            for (const QNetworkAddressEntry &e : ni.addressEntries()) {
                const QHostAddress a = e.ip();
                // One usable address on one interface is enough; a local network without a route
                // outside still counts as connected.
                if (!a.isLoopback() && !a.isLinkLocal() && !a.isNull())
                    return true;
            }
        }
        return false;
    } catch (...) {
        return false;
    }
}

// ---- Versions ----------------------------------------------------------------------

namespace {

// found stays false when no version could be determined; the numbers then stay 0.
struct FileVersion {
    bool found = false;
    int major = 0, minor = 0, release = 0, build = 0;
    QString description;
};

FileVersion buildVersion()
{
    FileVersion v;
#ifdef QN_VERSION
    const QStringList parts = QStringLiteral(QN_VERSION).split(u'.');
    int *fields[] = {&v.major, &v.minor, &v.release, &v.build};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        *fields[i] = parts.at(i).toInt();
    v.found = true;
#endif
    v.description = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    return v;
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    // Little-endian: bytes 01 00 02 00 give 0x00020001.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

// The version resource inside a Windows program or library: the fixed part
// (signature FEEF04BD) and the "FileDescription" string after it.
FileVersion readVersionResource(const QString &fileName)
{
    // The whole file is read into memory, so larger files are refused and give a version that was
    // not found.
    constexpr qint64 kMaxScan = 256LL * 1024 * 1024;
    FileVersion v;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxScan)
        return v;
    const QByteArray data = f.readAll();
    static const QByteArray kSignature("\xBD\x04\xEF\xFE", 4);
    qsizetype at = 0;
    // A signature match counts only when the four bytes after it hold structure version 1.0 and
    // the full 16 bytes fit; other matches are skipped one byte at a time.
    while ((at = data.indexOf(kSignature, at)) >= 0) {
        if (at + 16 <= data.size() && le32(data, at + 4) == 0x00010000u) // structure version 1.0
            break;
        ++at;
    }
    if (at < 0)
        return v;
    // The file version is split over two 32-bit words: high and low halves of the first give major
    // and minor, those of the second give release and build.
    const quint32 ms = le32(data, at + 8);
    const quint32 ls = le32(data, at + 12);
    v.found = true;
    v.major = int(ms >> 16);
    v.minor = int(ms & 0xFFFF);
    v.release = int(ls >> 16);
    v.build = int(ls & 0xFFFF);
    const QString key = QStringLiteral("FileDescription");
    // The key is searched as UTF-16 with its terminating null, the way keys are stored in a
    // version resource.
    const QByteArray keyBytes(reinterpret_cast<const char *>(key.utf16()), (key.size() + 1) * 2);
    const qsizetype k = data.indexOf(keyBytes, at);
    // A string entry begins with three 16-bit words before its key; the value length in 16-bit
    // units sits 4 bytes before the key, so k must be at least 6.
    if (k >= 6) {
        const quint16 valueWords = le16(data, k - 4);
        qsizetype value = k + keyBytes.size();
        // The value starts at the next 4-byte boundary: offset 37 becomes 40, offset 40 stays 40.
        value = (value + 3) & ~qsizetype(3);
        QString text;
        // Reading stops at a null, at the declared length or at the end of the data, whichever
        // comes first.
        for (qsizetype i = 0; i < valueWords && value + 2 * i + 1 < data.size(); ++i) {
            const quint16 u = le16(data, value + 2 * i);
            if (u == 0)
                break;
            text += QChar(u);
        }
        v.description = text;
    }
    return v;
}

FileVersion versionOf(const QString &fileName)
{
    // The running program reports its built-in version instead of scanning its own file.
    const QString self = qn::misc_platform::executablePath();
    if (!self.isEmpty() && QFileInfo(fileName).canonicalFilePath() == QFileInfo(self).canonicalFilePath())
        return buildVersion();
    return readVersionResource(fileName);
}

QString versionText(const FileVersion &v)
{
    return QString::asprintf("%d.%d.%d.%d", v.major, v.minor, v.release, v.build);
}

} // namespace

// Without a built-in version the result is empty and the four outputs keep their old values.
QString TFDMisc::get_AppVersionInfo(QString &Major, QString &Minor, QString &Revision, QString &Build)
{
    const FileVersion v = buildVersion();
    if (!v.found)
        return {};
    Major = QString::number(v.major);
    Minor = QString::number(v.minor);
    Revision = QString::number(v.release);
    Build = QString::number(v.build);
    return versionText(v);
}

QString TFDMisc::get_VersionInfo_ForFile(const QString &AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        return {};
    return versionText(versionOf(AFileName));
}

QString TFDMisc::get_VersionInfo_ForFile(const QString &AFileName, int &AMajor, int &AMinor, int &ARelease, int &ABuild,
                                         QString &AFileDescription, QString &md5Sum)
{
    // All outputs are reset first, so an early return leaves them empty or zero.
    AMajor = AMinor = ARelease = ABuild = 0;
    AFileDescription.clear();
    md5Sum.clear();
    if (!QFileInfo(AFileName).isFile())
        return {};
    const FileVersion v = versionOf(AFileName);
    AMajor = v.major;
    AMinor = v.minor;
    ARelease = v.release;
    ABuild = v.build;
    AFileDescription = v.description;
    // The MD5 is that of the whole file, empty if it cannot be read.
    md5Sum = md5File(AFileName);
    return versionText(v);
}

// ---- Folders ---------------------------------------------------------------------------

QString TFDMisc::GetApplicationFolder()
{
    // When the executable path is unknown, the last folder stored is returned unchanged.
    const QString exe = qn::misc_platform::executablePath();
    if (!exe.isEmpty())
        fApplicationFolder = checkForPathDelimiter(QFileInfo(exe).absolutePath());
    return fApplicationFolder;
}

QString TFDMisc::checkForPathDelimiter(const QString &targetPath)
{
    // A path of only blanks counts as empty.
    if (targetPath.trimmed().isEmpty())
        return QStringLiteral("./"); // a blank path is the current folder
    // Ends in exactly one separator: "logs" becomes "logs/", while "logs/" and, on Windows,
    // "logs\" are kept as they are.
    if (targetPath.endsWith(u'/') || (QDir::separator() != u'/' && targetPath.endsWith(QDir::separator())))
        return targetPath;
    return targetPath + u'/';
}

bool TFDMisc::force_ThisFolder(const QString &targetDir)
{
    if (targetDir.trimmed().isEmpty())
        return false;
    if (QFileInfo(targetDir).isDir())
        return true;
    // mkpath also creates any missing parent folders.
    return QDir().mkpath(targetDir);
}

// The field changes only when the folder exists or could be created: "/srv/app" with "logs" stores
// "/srv/app/logs/".
bool TFDMisc::setFolder(QString &field, const QString &targetFolder, const QString &specificSubFolder)
{
    QString folder = checkForPathDelimiter(targetFolder);
    if (!specificSubFolder.trimmed().isEmpty())
        folder = checkForPathDelimiter(folder + specificSubFolder);
    if (!force_ThisFolder(folder))
        return false;
    field = folder;
    return true;
}

bool TFDMisc::set_LogFolder(const QString &targetFolder, const QString &specificSubFolder)
{
    return setFolder(fLogFolder, targetFolder, specificSubFolder);
}

bool TFDMisc::set_PersonalFolder(const QString &targetFolder, const QString &specificSubFolder)
{
    return setFolder(fPersonalFolder, targetFolder, specificSubFolder);
}

bool TFDMisc::set_SettingsFolder(const QString &targetFolder, const QString &specificSubFolder)
{
    return setFolder(fSettingsFolder, targetFolder, specificSubFolder);
}

namespace {

// "*.*" matches every name, as on Windows; a blank mask is "*.*".
QStringList nameFilters(const QString &mask)
{
    const QString m = mask.trimmed();
    // Blank and "*.*" both become "*", so names without a dot match too.
    if (m.isEmpty() || m == QLatin1String("*.*"))
        return {QStringLiteral("*")};
    return {m};
}

} // namespace

// Files from all subfolders are copied straight into the destination folder by file name, so the
// source tree is flattened. A missing source is ignored; a failure throws EInOutError and stops
// the copy.
void TFDMisc::copy_AllFromTo(const QString &sourcePath, const QString &destinationPath, const QString &FileMask)
{
    if (!QFileInfo(sourcePath).isDir())
        return;
    const QString destination = checkForPathDelimiter(destinationPath);
    if (!force_ThisFolder(destination))
        throw EInOutError(QStringLiteral("Cannot create the folder \"%1\".").arg(destination).toStdString());
    QDirIterator it(sourcePath, nameFilters(FileMask), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo source(it.next());
        const QString target = destination + source.fileName();
        // A target that does not exist has an empty canonical path, so only an existing file that
        // is the source itself is skipped.
        if (source.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
            continue; // the file is already where it should go
        // Copy next to the target and rename over it, so a failed copy
        // leaves the existing file as it was.
        const QString partial = target + QStringLiteral(".partial");
        // A leftover partial file from an earlier attempt would make QFile::copy fail, since it
        // never overwrites.
        QFile::remove(partial);
        QFile in(source.filePath());
        if (!in.copy(partial))
            throw EInOutError(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3")
                                  .arg(source.filePath(), target, in.errorString())
                                  .toStdString());
        // QFile::rename does not overwrite, so the old target is removed first.
        QFile::remove(target);
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            throw EInOutError(QStringLiteral("Cannot replace \"%1\".").arg(target).toStdString());
        }
    }
}

void TFDMisc::delete_FilesFromDir(const QString &Directory, const QString &FileMask, bool DeleteSubDirs,
                                  bool SilentOperation)
{
    // Only the top level of Directory is searched; the mask applies to folder names as well when
    // subfolders are included.
    Q_UNUSED(SilentOperation); // there is no progress window to hide
    // A blank folder would make the mask apply to the root folder.
    if (Directory.trimmed().isEmpty() || !QFileInfo(Directory).isDir())
        return;
    QDir dir(Directory);
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    if (DeleteSubDirs)
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    const QFileInfoList items = dir.entryInfoList(nameFilters(FileMask), filters);
    for (const QFileInfo &item : items) {
        // Matching folders go with their whole contents; a symbolic link to a folder is removed as
        // a link only.
        if (item.isDir() && !item.isSymLink())
            QDir(item.filePath()).removeRecursively();
        else
            QFile::remove(item.filePath());
    }
}

// ---- Daylight saving time -----------------------------------------------------------------

namespace {

QDate lastSunday(int year, int month)
{
    // March and October both have 31 days, so counting back from the 31st finds the last Sunday
    // within six steps.
    QDate d(year, month, 31);
    while (d.dayOfWeek() != Qt::Sunday)
        d = d.addDays(-1);
    return d;
}

qint64 wallClockKey(const QDate &d, const QTime &t)
{
    // Turns a date and time into one number for comparison: days times 86400000 plus milliseconds
    // since midnight. The zone offset is ignored, so wall-clock values are compared.
    return d.toJulianDay() * 86400000LL + t.msecsSinceStartOfDay();
}

} // namespace

bool TFDMisc::itIs_SummerDTFor(const QDateTime &targetDT)
{
    if (!targetDT.isValid())
        return false;
    const int year = targetDT.date().year();
    // Summer time runs from 03:00 on the last Sunday of March up to 04:00 on the last Sunday of
    // October, by the wall clock of targetDT.
    const qint64 start = wallClockKey(lastSunday(year, 3), QTime(3, 0));
    const qint64 end = wallClockKey(lastSunday(year, 10), QTime(4, 0));
    const qint64 now = wallClockKey(targetDT.date(), targetDT.time());
    return start <= now && now < end;
}

bool TFDMisc::itIs_SummerDT()
{
    return itIs_SummerDTFor(QDateTime::currentDateTime());
}

TDSTPeriod TFDMisc::dstPeriodIn(const QTimeZone &zone, const QDateTime &when)
{
    try {
        if (!when.isValid())
            return tzi_Unknown;
        // A zone without daylight rules falls back to the fixed rule, using the value converted to
        // that zone, or to the system zone when the zone is invalid.
        if (!zone.isValid() || !zone.hasDaylightTime()) // the zone knows no rule: the fixed rule decides
            return itIs_SummerDTFor(when.toTimeZone(zone.isValid() ? zone : QTimeZone::systemTimeZone())) ? tzi_DST
                                                                                                          : tzi_NotDST;
        return zone.isDaylightTime(when) ? tzi_DST : tzi_NotDST;
    } catch (...) {
        return tzi_Unknown;
    }
}

TDSTPeriod TFDMisc::askWindowsForDST()
{
    // The current moment is passed in UTC, and the system zone decides whether it falls in summer
    // time.
    return dstPeriodIn(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc());
}

// ---- Passwords and formats ---------------------------------------------------------------

TPasswordScore TFDMisc::check_PasswordStrength(const QString &password)
{
    // Blanks and control characters at both ends do not count toward length or classes.
    qsizetype from = 0;
    qsizetype to = password.size();
    while (from < to && password.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && password.at(to - 1).unicode() <= 0x20)
        --to;
    const QString p = password.mid(from, to - from);
    if (p.isEmpty())
        return ps_Blank;
    // Anything under 6 characters scores 1. "abcDEF12" (8 characters) scores 1 + 1 for length + 1
    // for a digit + 1 for mixed case = 4.
    int score = 1;
    if (p.size() >= 6) {
        if (p.size() >= 8)
            ++score;
        if (p.size() >= 12)
            ++score;
        if (check_For_DigitSymbols(p))
            ++score;
        if (check_For_UpperSymbols(p) && check_For_LowerSymbols(p))
            ++score;
        if (check_For_SpecialSymbols(p))
            ++score;
    }
    // Twelve characters with all classes would reach 6, so the score is capped at 5.
    return static_cast<TPasswordScore>(std::min(score, 5));
}

// Changes the one process-wide settings object, so all later formatting in the process uses these
// values; always returns true.
bool TFDMisc::set_LocalShits(QChar tDateSeparator, QChar tTimeSeparator, QChar tDecimalSeparator,
                             const QString &tShortDateFormat, const QString &tShortTimeFormat,
                             const QString &tLongDateFormat, const QString &tLongTimeFormat)
{
    TFormatSettings &fs = TFormatSettings::instance();
    fs.setDateSeparator(tDateSeparator);
    fs.setTimeSeparator(tTimeSeparator);
    fs.setDecimalSeparator(tDecimalSeparator);
    fs.setShortDateFormat(tShortDateFormat);
    fs.setShortTimeFormat(tShortTimeFormat);
    fs.setLongDateFormat(tLongDateFormat);
    fs.setLongTimeFormat(tLongTimeFormat);
    return true;
}
