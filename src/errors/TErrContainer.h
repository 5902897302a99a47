// The error container: every component records the outcome of its last
// operation here; callers read LastErrorCode / LastErrorMessage afterwards.
// It also keeps the error log file (see LogFile()).
#pragma once

#include "errors/CommonErrorTypes.h"
#include "errors/ErrorFolders.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TErrContainer : public QObject {
    Q_OBJECT
public:
    // Sets the defaults (English, RaiseMode on, code 0 "No error") and fills
    // Folders, LogFile and AccessTo from the running environment.
    explicit TErrContainer(QObject *owner = nullptr);
    ~TErrContainer() override;

    // Records an outcome: the message becomes the code's text in Language();
    // a non-zero code is logged at once when LogFile()->LogErrors() is on
    // (an EFDException of the log writer then passes on to the caller).
    int LastErrorCode() const { return fLastErrorCode; }
    void setLastErrorCode(int code);
    QString LastErrorMessage() const { return fLastErrorMessage; }

    // Switches the message language; also sets LogFile()->CodePage() (1251 for
    // Bulgarian, English and Russian, 1250 for Romanian and Poland).
    TErrorLanguages Language() const { return fLanguage; }
    void setLanguage(TErrorLanguages language);

    // Read by the components that report through the container: when on, a
    // failing operation raises EFDException with LastErrorMessage().
    bool RaiseMode() const { return fRaiseMode; }
    void setRaiseMode(bool on) { fRaiseMode = on; }

    TFolders *Folders() const { return fFolders.get(); }
    TAccessTo *AccessTo() const { return fAccessTo.get(); }
    TLogFile *LogFile() const { return fLogFile.get(); }

    // The catalogue text of errorCode in the current language; changes nothing.
    QString get_ErrorMessageByCode(int errorCode) const;

    // AppData, RealApp, Personal and Log from the environment and the
    // executable; stops at the first failure and answers false.
    bool init_Folders();
    // LogFile()->FileName() from the executable's name ("Shop tool.exe" -> "Shop_tool_log.txt").
    bool init_LogFile();
    // Writability of the four folders into AccessTo().
    bool check_FoldersForAccess();
    // Makes sure the log file exists (emptied when rewriteIfExist); false when
    // the log folder is not writable. A failure to create or empty the file
    // raises EFDException.
    bool create_LogFile(bool RewriteIfExist);

    // Log writers. Each returns false when the folder cannot be created (or,
    // with AppendFile off, the old file cannot be deleted), raises EFDException
    // when the file cannot be read or written, and true otherwise. The file is
    // rewritten through a temporary file in the same folder that replaces the
    // old one only when complete, so a failed write keeps the old log.
    bool log_LastError();                                                          // nothing written for code 0
    bool log_MessageByCode(int errorCode);                                         // errorCode with LastErrorMessage()
    bool log_Message(const QString &e_Message);                                    // free text
    bool log_Exception_Ex(const QString &target_Folder, const QString &e_Message); // same file name, other folder

    // The time stamp of a log line: the default date-time text of the
    // process-wide format settings.
    static QString logTimeStamp();

private:
    enum class TLogLineKind { Code, Message };
    QString formatLogLine(TLogLineKind kind, int code, const QString &message) const;
    bool writeLogLine(const QString &folder, const QString &line, const char *method);

    QString fLastErrorMessage;
    int fLastErrorCode = 0;
    TErrorLanguages fLanguage = TErrorLanguages::English;
    bool fRaiseMode = true;
    std::unique_ptr<TFolders> fFolders;
    std::unique_ptr<TAccessTo> fAccessTo;
    std::unique_ptr<TLogFile> fLogFile;
};
