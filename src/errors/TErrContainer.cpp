/*
 * Holds the last error code and its catalogue message, and keeps the error log. The constructor
 * fills the folders, then the log file name, then checks writability; the access check needs the
 * folders set first. Setting a non-zero code with LogErrors on writes a log line at once. Each
 * writer formats a line, reads the existing file in its code page, appends the line and trims to
 * the row limit. It then replaces the file through writeFile. File and code-page failures surface
 * as EFDException with the method's name in front.
 */
#include "errors/TErrContainer.h"

#include "errors/ErrorCatalogue.h"
#include "errors/ErrorPlatform.h"
#include "misc/CodePages.h"
#include "misc/FormatSettings.h"
#include "misc/SafeFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

QString methodPrefix(const char *method)
{
    return QStringLiteral("Exception in \"TErrContainer.%1\" metod: ").arg(QLatin1StringView(method));
}

// A csv field: the text between double quotes, followed by ";" (quotes inside are kept as they are).
QString csvField(const QString &text)
{
    // Example: "abc" becomes "abc" in double quotes followed by ";", so each field, the last one
    // included, is closed by a semicolon.
    return QLatin1Char('"') + text + QStringLiteral("\";");
}

// Lines of a text file as a line list reads them: CR LF, LF or CR end a line;
// a last line without an ending counts, a final ending adds no empty line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // An empty line between two endings is kept: "a\n\nb" gives "a", "" and "b".
        lines.append(text.mid(start, i - start));
        // CR followed by LF is one ending; a lone CR also ends a line.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void requireCodePage(quint32 codePage)
{
    // Values above INT_MAX are refused before the cast to int, which would otherwise turn them
    // negative.
    if (codePage > quint32(std::numeric_limits<int>::max()) || !qn::cp::isSupported(int(codePage)))
        throw EFDException(QStringLiteral("Unsupported code page %1.").arg(codePage));
}

QStringList readLogLines(const QString &path, quint32 codePage)
{
    requireCodePage(codePage);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFDException(QStringLiteral("Cannot open \"%1\": %2").arg(path, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFDException(QStringLiteral("Cannot read \"%1\": %2").arg(path, f.errorString()));
    // The UTF-8 byte order mark is dropped only for the UTF-8 code page, so it does not end up
    // inside the first line.
    if (codePage == quint32(qn::cp::kUtf8) && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return splitLines(qn::cp::decode(bytes, int(codePage)));
}

// Writes the lines to a temporary file next to path and renames it over path;
// a link planted in the log folder that leads out of it is refused.
void writeLogLines(const QString &path, const QStringList &lines, quint32 codePage)
{
    requireCodePage(codePage);
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QString why;
    if (!qn::files::writeFile(path, qn::cp::encode(text, int(codePage)), qn::files::TTarget::OwnFolder, &why))
        throw EFDException(why);
}

} // namespace

TErrContainer::TErrContainer(QObject *owner) : QObject(owner)
{
    fRaiseMode = true;
    fLanguage = TErrorLanguages::English;
    fLastErrorCode = 0;
    // The message for code 0 is taken in English, the starting language.
    fLastErrorMessage = qn::errors::find_ErrorMessage(0, TErrorLanguages::English);
    fFolders = std::make_unique<TFolders>(this);
    fAccessTo = std::make_unique<TAccessTo>(this);
    fLogFile = std::make_unique<TLogFile>(this);
    // The results of the three steps are ignored; after a failed step, folders that were not
    // reached stay as placeholders (Windows) or empty (Linux), and an empty folder tests as not
    // writable.
    init_Folders();
    init_LogFile();
    check_FoldersForAccess();
}

TErrContainer::~TErrContainer()
{
    // The reset calls fix the order in which the three settings objects are destroyed: folders,
    // then access flags, then the log file settings.
    fFolders.reset();
    fAccessTo.reset();
    fLogFile.reset();
}

void TErrContainer::setLastErrorCode(int code)
{
    fLastErrorCode = code;
    // The message is refreshed before logging, so the log line carries the new code's text.
    fLastErrorMessage = get_ErrorMessageByCode(code);
    if (code != 0 && fLogFile->LogErrors())
        log_LastError();
}

void TErrContainer::setLanguage(TErrorLanguages language)
{
    fLanguage = language;
    fLastErrorMessage = get_ErrorMessageByCode(fLastErrorCode);
    const bool latin = language == TErrorLanguages::Romanian || language == TErrorLanguages::Poland;
    // Every language switch overwrites the code page, including one set earlier through
    // LogFile()->setCodePage.
    fLogFile->setCodePage(latin ? 1250 : 1251);
}

QString TErrContainer::get_ErrorMessageByCode(int errorCode) const
{
    return qn::errors::find_ErrorMessage(errorCode, fLanguage);
}

bool TErrContainer::init_Folders()
{
    namespace platform = qn::errors::platform;
    // Any exception from the platform or path calls becomes a false result.
    try {
        const QChar d = platform::pathDelimiter();
        const QString appData = platform::appDataFolder();
        // Each step returns at the first empty answer; folders set by earlier steps stay set.
        if (appData.isEmpty())
            return false;
        fFolders->setAppData(appData);

        const QString exe = platform::executableFilePath();
        if (exe.isEmpty())
            return false;
        const QFileInfo exeInfo(exe);
        // absolutePath uses "/"; toNativeSeparators turns it into "\" on Windows before the
        // delimiter is added.
        fFolders->setRealApp(QDir::toNativeSeparators(exeInfo.absolutePath()));

        const QString personal = platform::userProfileFolder();
        if (personal.isEmpty())
            return false;
        fFolders->setPersonal(personal);

        // Example on Linux with only HOME=/home/user set: AppData is "/home/user/.local/share/",
        // and for "Shop tool" the log folder becomes "/home/user/.local/share/Log/Shop_tool/".
        fFolders->setLog(fFolders->AppData() + QStringLiteral("Log") + d);
        const QString appName = qn::errors::applicationNameOf(exeInfo.fileName());
        if (appName.isEmpty())
            return false;
        fFolders->setLog(fFolders->Log() + appName + d);
        return true;
    } catch (...) {
        return false;
    }
}

bool TErrContainer::init_LogFile()
{
    try {
        const QString exeName = qn::errors::executableFileName();
        if (exeName.isEmpty())
            return false;
        fLogFile->setFileName(qn::errors::logFileNameOf(exeName, true));
        return true;
    } catch (...) {
        return false;
    }
}

bool TErrContainer::check_FoldersForAccess()
{
    try {
        // Each check creates a missing folder with its parents as a side effect. The flags are set
        // only here, so later changes to the folders are not reflected until this runs again.
        fAccessTo->check_AccessTo(fFolders->AppData(), ftt_AppData);
        fAccessTo->check_AccessTo(fFolders->RealApp(), ftt_RealApp);
        fAccessTo->check_AccessTo(fFolders->Personal(), ftt_Personal);
        fAccessTo->check_AccessTo(fFolders->Log(), ftt_Log);
        return true;
    } catch (...) {
        return false;
    }
}

bool TErrContainer::create_LogFile(bool RewriteIfExist)
{
    // The answer relies on the flag from the last access check; the folder is not tested again
    // here.
    if (!fAccessTo->LogFolder())
        return false;
    const QString path = fFolders->Log() + fLogFile->FileName();
    QString failure;
    // An existing file is left untouched unless RewriteIfExist is set; then it is opened with
    // Truncate and emptied.
    if (!QFileInfo::exists(path) || RewriteIfExist) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            failure = QStringLiteral("Cannot create \"%1\": %2").arg(path, f.errorString());
    }
    if (!failure.isEmpty())
        throw EFDException(methodPrefix("create_LogFile") + failure);
    return QFileInfo::exists(path);
}

QString TErrContainer::logTimeStamp()
{
    // dateTimeToStr takes its format from the process-wide format settings.
    return dateTimeToStr(QDateTime::currentDateTime());
}

QString TErrContainer::formatLogLine(TLogLineKind kind, int code, const QString &message) const
{
    const QString time = logTimeStamp();
    const QString codeText = QStringLiteral("ErrorCode:") + QString::number(code);
    // Example for a code line: in csv it is three quoted fields, each followed by ";"; in txt it
    // is "[time][ErrorCode:52]: text".
    if (fLogFile->FileFormat() == TLogFileFormats::csv) {
        if (kind == TLogLineKind::Code)
            return csvField(time) + csvField(codeText) + csvField(message);
        return csvField(time) + csvField(message);
    }
    if (kind == TLogLineKind::Code)
        return QLatin1Char('[') + time + QStringLiteral("][") + codeText + QStringLiteral("]: ") + message;
    return QLatin1Char('[') + time + QStringLiteral("]: ") + message;
}

bool TErrContainer::writeLogLine(const QString &folder, const QString &line, const char *method)
{
    // The folder is created on every write, and this path does not consult the access flags.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString path = folder + fLogFile->FileName();
    QStringList lines;
    try {
        if (QFileInfo::exists(path)) {
            // With AppendFile off the old file is deleted and the new file holds only this one
            // line.
            if (fLogFile->AppendFile())
                lines = readLogLines(path, fLogFile->CodePage());
            else if (!QFile::remove(path))
                return false;
        }
        lines.append(line);
        // Past the limit the oldest lines go, leaving room for one more: the file
        // is cut back to limit - 1 lines. The line just written always stays.
        const int limit = fLogFile->RowsCountLimitation();
        // Worked numbers: with limit 2048, 2048 lines plus the new one make 2049; min(2, 2048) = 2
        // lines go and 2047 remain. With limit 1 and 5 lines, min(5, 4) = 4 go and only the new
        // line is kept.
        if (limit > 0 && lines.size() > limit)
            lines.remove(0, std::min(lines.size() - limit + 1, lines.size() - 1));
        writeLogLines(path, lines, fLogFile->CodePage());
    } catch (const EFDException &e) {
        throw EFDException(methodPrefix(method) + e.message());
    } catch (const std::exception &e) {
        throw EFDException(methodPrefix(method) + QString::fromLocal8Bit(e.what()));
    }
    return true;
}

bool TErrContainer::log_LastError()
{
    // Code 0 means no error, so nothing is written and the call counts as successful.
    if (fLastErrorCode == 0)
        return true;
    return writeLogLine(fFolders->Log(), formatLogLine(TLogLineKind::Code, fLastErrorCode, fLastErrorMessage),
                        "log_LastError");
}

bool TErrContainer::log_MessageByCode(int errorCode)
{
    return writeLogLine(fFolders->Log(), formatLogLine(TLogLineKind::Code, errorCode, fLastErrorMessage),
                        "log_MessageByCode");
}

bool TErrContainer::log_Message(const QString &e_Message)
{
    return writeLogLine(fFolders->Log(), formatLogLine(TLogLineKind::Message, 0, e_Message), "log_Message");
}

bool TErrContainer::log_Exception_Ex(const QString &target_Folder, const QString &e_Message)
{
    // An empty folder is answered with false here, before check_ForPathDelimiter would throw on
    // it.
    if (target_Folder.isEmpty())
        return false;
    return writeLogLine(TFolders::check_ForPathDelimiter(target_Folder),
                        formatLogLine(TLogLineKind::Message, 0, e_Message), "log_Exception_Ex");
}
