// The error container's settings objects: the standard folders of the running
// program, which of them can be written, and the error log file's settings.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

enum TFolderTargetType : quint8 { ftt_Unknown = 0, ftt_Log = 1, ftt_AppData = 2, ftt_RealApp = 3, ftt_Personal = 4 };

enum class TLogFileFormats : quint8 { txt = 0, csv = 1 };

namespace qn::errors {

// The executable's file name without its extension (every occurrence of the
// extension removed, ignoring case) and with blanks as "_": "Shop tool.exe"
// gives "Shop_tool".
QString applicationNameOf(const QString &exeFileName);

// The log file name of an executable: every occurrence of the extension
// (ignoring case) replaced by "_log.txt"; a name without an extension gets
// "_log.txt" appended. "Shop tool.exe" gives "Shop tool_log.txt" (the default
// of TLogFile), or "Shop_tool_log.txt" with blanksToUnderscores (the
// container's init_LogFile); "qnctl" gives "qnctl_log.txt".
QString logFileNameOf(const QString &exeFileName, bool blanksToUnderscores = false);

// The running executable's file name without its folder.
QString executableFileName();

// The folders of the tool's own files (the logo loader's settings file, the
// white logo that deletes the register's logo).
enum class TToolFiles : quint8 { Settings, Data };

// Name of the tool's folder inside the user's configuration and data folders.
inline constexpr const char *kToolFolderName = "qn-import-tool";

// Where the tool keeps its own files of that kind, without the trailing
// delimiter. A "Settings" folder next to the executable wins when it exists
// (a portable install), and is the place on Windows. On Linux the settings
// go to the user's configuration folder and the data to the user's data
// folder, each in kToolFolderName. Empty, with the reason in *error, when no
// per-user folder is known (no HOME, no XDG variable, no password entry).
// exeFolder: the executable's folder; empty for the running one.
QString toolFilesFolder(TToolFiles kind, const QString &exeFolder = QString(), QString *error = nullptr);

} // namespace qn::errors

// The standard folders; every folder text ends with the path delimiter. A
// folder may be empty: not known (where the platform has no safe fixed
// placeholder); nothing is created or written there.
class TFolders {
public:
    explicit TFolders(QObject *owner = nullptr);

    QObject *owner() const { return fOwner; }

    QString Log() const { return fLog; }
    void setLog(const QString &folder) { fLog = folderText(folder); }
    QString AppData() const { return fAppData; }
    void setAppData(const QString &folder) { fAppData = folderText(folder); }
    QString RealApp() const { return fRealApp; }
    void setRealApp(const QString &folder) { fRealApp = folderText(folder); }
    QString Personal() const { return fPersonal; }
    void setPersonal(const QString &folder) { fPersonal = folderText(folder); }

    // sourceFolder with the path delimiter ensured at its end. An empty folder
    // is refused with EFDException.
    static QString check_ForPathDelimiter(const QString &sourceFolder);

    // Copies the four folders through their setters.
    void Assign(const TFolders &source);

private:
    // The folder with its delimiter; empty stays empty (not known).
    static QString folderText(const QString &folder)
    {
        return folder.isEmpty() ? QString() : check_ForPathDelimiter(folder);
    }

    QPointer<QObject> fOwner;
    QString fLog;
    QString fAppData;
    QString fPersonal;
    QString fRealApp;
};

// Which of the standard folders the last check found writable; all false at first.
class TAccessTo {
public:
    explicit TAccessTo(QObject *owner = nullptr);

    QObject *owner() const { return fOwner; }

    bool LogFolder() const { return fLogFolder; }
    bool AppDataFolder() const { return fAppDataFolder; }
    bool PersonalFolder() const { return fPersonalFolder; }
    bool RealAppFolder() const { return fRealAppFolder; }

    // Tests targetFolder and stores the result in the flag of folderTargetType;
    // ftt_Unknown tests nothing and changes no flag.
    void check_AccessTo(const QString &targetFolder, TFolderTargetType folderTargetType);

    // Creates the folder (with its parents) when missing, then writes and
    // deletes a small test file in it. True when all of that worked; never throws.
    static bool check_AccessToFolder(const QString &targetFolder);

private:
    QPointer<QObject> fOwner;
    bool fLogFolder = false;
    bool fAppDataFolder = false;
    bool fPersonalFolder = false;
    bool fRealAppFolder = false;
};

// Settings of the error log file.
class TLogFile {
public:
    explicit TLogFile(QObject *owner = nullptr);

    QObject *owner() const { return fOwner; }

    // Name of the log file inside its folder.
    QString FileName() const { return fFileName; }
    void setFileName(const QString &name) { fFileName = name; }
    // When true, every non-zero code set in the container is logged at once.
    bool LogErrors() const { return fLogErrors; }
    void setLogErrors(bool on) { fLogErrors = on; }
    // Line layout; switching it also switches a ".txt"/".csv" extension of FileName.
    TLogFileFormats FileFormat() const { return fFileFormat; }
    void setFileFormat(TLogFileFormats format);
    // Most lines kept in the file; 0 (or a negative value given) means no limit.
    int RowsCountLimitation() const { return fRowsCountLimitation; }
    void setRowsCountLimitation(int limit) { fRowsCountLimitation = limit < 0 ? 0 : limit; }
    // Windows code page of the file (1250, 1251, 1252; 65001 for UTF-8; 0 reads as 1252).
    quint32 CodePage() const { return fCodePage; }
    void setCodePage(quint32 codePage) { fCodePage = codePage; }
    // When false, each write replaces the file instead of adding to it.
    bool AppendFile() const { return fAppendFile; }
    void setAppendFile(bool on) { fAppendFile = on; }

    // Copies all settings directly, without the setters' side effects.
    void Assign(const TLogFile &source);

private:
    QPointer<QObject> fOwner;
    QString fFileName;
    bool fLogErrors = false;
    TLogFileFormats fFileFormat = TLogFileFormats::txt;
    qint32 fRowsCountLimitation = 2048;
    quint32 fCodePage = 1251;
    bool fAppendFile = true;
};
