// The utility component: text, code page, checksum, dialog and date helpers.
//
// Most operations are stateless and static; they catch their own failures and
// answer with an empty text, false or -1. The exceptions are HexToLongWord
// (EConvertError "No Hex-Number"), the CRC-32 operations, copy_AllFromTo and
// log_TextToFolder (EInOutError).
#pragma once

#include "misc/UiHooks.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <stdexcept>

class EMiscException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};
class EConvertError : public EMiscException {
public:
    using EMiscException::EMiscException;
};
class EInOutError : public EMiscException {
public:
    using EMiscException::EMiscException;
};

enum TPadCase { pcLeft = 0, pcRight = 1, pcCenter = 2 };
enum TMiscDialogTypes { qstn_YesNo_FBtn = 0, qstn_YesNo_SBtn = 1, inf_OkBtn = 2 };
enum TPasswordScore { ps_Blank = 0, ps_VeryWeak = 1, ps_Weak = 2, ps_Medium = 3, ps_Strong = 4, ps_VeryStrong = 5 };
enum TDSTPeriod { tzi_Unknown = 0, tzi_NotAvailable = 1, tzi_NotDST = 2, tzi_DST = 3 };
enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// Button codes of myQuestion.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// A process started by startNewProcess. On Linux the thread id is the
// process id (the main thread).
struct TProcessInformation {
    qint64 dwProcessId = 0;
    qint64 dwThreadId = 0;
};

class TFDMisc : public QObject {
    Q_OBJECT
public:
    // Called once a second during sleep_ForMSec with the elapsed milliseconds.
    using TWaitSleepForEvent = std::function<void(TFDMisc *sender, quint32 elapsedMSec)>;

    explicit TFDMisc(QObject *owner = nullptr);
    ~TFDMisc() override;

    // ---- Published properties ----------------------------------------------
    QString Version() const { return QStringLiteral("1.0.0.0"); }
    QString myMessagesCaption() const { return fMyMessagesCaption; }
    void setmyMessagesCaption(const QString &v) { fMyMessagesCaption = v; }
    TWaitSleepForEvent OnWaitSleepFor() const { return fOnWaitSleepFor; }
    void setOnWaitSleepFor(TWaitSleepForEvent v) { fOnWaitSleepFor = std::move(v); }
    // Parent window of the message boxes; passed on to nobody here, the
    // dialog interface decides where its boxes appear.
    void setOwner_HWND(quintptr v) { fOwnerHWND = v; }
    quintptr Owner_HWND() const { return fOwnerHWND; }

    // Where message boxes go (the window, qnctl, a test). Without one, the
    // boxes are not shown and questions answer No.
    IDialogs *Dialogs() const { return fDialogs; }
    void setDialogs(IDialogs *v) { fDialogs = v; }
    // Pumped between CRC blocks, sleep passes and while waiting for a program.
    // Without one, the running QCoreApplication's events are processed.
    IMessagePump *MessagePump() const { return fPump; }
    void setMessagePump(IMessagePump *v) { fPump = v; }

    // The component's folders ("./" until set) and log file (empty until set_LogFile).
    QString PersonalFolder() const { return fPersonalFolder; }
    QString SettingsFolder() const { return fSettingsFolder; }
    QString LogFolder() const { return fLogFolder; }
    QString ApplicationFolder() const { return fApplicationFolder; }
    QString LogFile() const { return fLogFile; }

    // ---- Code pages (1250, 1251, 1252; 0 is the system page, read as 1252) --
    static QByteArray convert_String_ToAnsiString(const QString &sourceString, int codePage);
    static QByteArray convert_WideString_ToAnsiString(const QString &wStr, int codePage);
    static QString convert_AnsiString_ToWideString(const QByteArray &aStr, int codePage);
    static QByteArray convert_PByteArray_ToAnsiString(const quint8 *sourcePByteArray, int pbyteArraySize);
    static QString convert_PByteArray_ToString(const quint8 *sourcePByteArray, int pbyteArraySize, quint16 codePage);
    // The byte-buffer targets grow to the length needed, so no caller can
    // overrun them.
    static bool convert_AnsiString_ToPByteArray(const QByteArray &ansiSourceString, QByteArray &targetPByteArray,
                                                int &targetPBLength);
    static bool convert_String_ToPByteArray(const QString &sourceString, QByteArray &targetPByteArray,
                                            int &targetPBLength, quint16 codePage);
    static bool convert_WideString_ToPByteArray(const QString &sourceString, QByteArray &targetPByteArray,
                                                int &targetPBLength, quint16 codePage);
    // Hex dumps of a stream from its current position to its end: "0A1B...".
    static QByteArray convert_Stream_ToAnsiString(QIODevice *stream, int codePage);
    static QString convert_Stream_ToString(QIODevice *stream, bool itisLowerCase);

    // ---- Hexadecimal and bits ----------------------------------------------
    static quint8 hexDigit(char c);
    // First two characters; a missing character counts as "0".
    static quint8 hexToByte(const QByteArray &S);
    // Upper-cases S in place; throws EConvertError("No Hex-Number").
    static quint32 HexToLongWord(QByteArray &S);
    static QString byteToHex(quint8 B);                                 // "ff"
    static void putByteToHEX(quint8 targetByte, QString &targetString); // appends "FF "
    static void setBitIntoInt(int index, int targetBitValue, qint32 &targetValue);
    static void setBitIntoInt(int index, int targetBitValue, quint32 &targetValue);

    // ---- Special symbols, cases, padding -----------------------------------
    static QString prepare_InputForSpecialSymbols(const QString &targetText);
    // The same, with a byte written in brackets ([1B!80], [1BJC0]) taken as the
    // character it denotes in codePage, so that a text later converted to that
    // code page carries the byte as it was written.
    static QString prepare_InputForSpecialSymbols(const QString &targetText, int codePage);
    // Where the first "[" without its "]" is (0-based), -1 when every bracket is closed.
    static qsizetype find_UnclosedBracket(const QString &targetText);
    static QString prepare_SpecialSymbol(const QString &targetText);
    static int StrToCase_FullMatch(const QString &Selector, const QStringList &CaseList);
    static int StrToCase_PosMatch(const QString &Selector, const QStringList &CaseList);
    static QString padString(const QString &src_Value, const QString &pad_Value, int pad_Count, TPadCase pad_Case);

    // ---- Replacing, removing, testing --------------------------------------
    static QString replace_Symbol(const QString &inputValue, QChar target_Symbol, QChar replace_Symbol);
    static bool replace_Symbol(QChar target_Symbol, QChar replace_Symbol, QString &Value);
    static bool remove_SubString(const QString &subString, QString &Value);
    static bool remove_NotDigitSymbols(QString &Value);
    static bool check_For_DigitSymbols(const QString &target);
    static bool check_For_LowerSymbols(const QString &target);
    static bool check_For_UpperSymbols(const QString &target);
    static bool check_All_SymbolsAreDigits(const QString &target);
    static bool check_For_SpecialSymbols(const QString &target);
    static bool check_ForDot(const QString &target_Value);
    static bool check_ForDotPosition(const QString &target_Value, int target_DigitsCount);
    static bool set_DotPosition(QString &target_Value, int target_DigitsCount);

    // ---- Delimited values and CSV fields -----------------------------------
    static QString get_Value_Before(QString &source_String, const QString &target_Delimiter,
                                    bool delete_BeforeDelimiter);
    static QString get_Value_Before(QString &source_String, const QString &target_Delimiter,
                                    bool delete_BeforeDelimiter, const QString &charactersForDelete);
    static QString get_Value_BetweenDelimiters(QString &source_String, bool delete_Delimiter,
                                               bool delete_DataAfterDelimiter, const QString &delimiter_Value1,
                                               const QString &delimiter_Value2);
    static bool it_IsDelimiter(const QString &targetText, const QStringList *delimiters);
    // Array form: each entry of delimiterList is one delimiter text.
    static int fillAnswerList(const QString &sourceString, const QStringList &delimiterList, QStringList *targetList);
    // List form: a missing delimiter list gives -1.
    static int fillAnswerList(const QString &sourceString, const QStringList *delimiterList, QStringList *targetList);
    static int get_Values_AfterDelimiters(const QString &source_String, bool first_DelimiterIsEmpty,
                                          const QStringList *delimiters, QStringList *values);
    static QString get_FirstValue_AfterDelimiter(QString &source_String, bool first_DelimiterIsEmpty,
                                                 bool delete_Delimiter, bool delete_DataAfterDelimiter,
                                                 const QStringList *delimiters);
    static int check_For_CSVStandart(const QString &tmpSource, int len);
    static QString csv_This(const QString &inputValue);
    static QString get_CSV_Value(QString &sourceString, bool deleteSource);
    static int fill_CSV_ToList(const QString &sourceString, QStringList *targetList);
    static int fill_CSV_ToList(const QString &sourceString, bool check_ForHeader, const QString &first_HeaderValue,
                               const QString &alt_HeaderValue, QStringList *targetList);

    // ---- Checksums and digests ---------------------------------------------
    // "$CBF43926"; an unreadable file throws EInOutError.
    QString GetCRC32(const QString &fileName);
    QString crc32_LowerCase(const QString &fileName);
    QString crc32_UpperCase(const QString &fileName);
    static QString md5File(const QString &fileName);
    static QString md5Bytes(QIODevice *fs, qint64 Offset, TSeekOrigin Origin);
    // The text is hashed as UTF-8 (the same bytes as ASCII for ASCII text).
    static QString md5_LowerCase(const QString &targetString);
    static QString md5_UpperCase(const QString &targetString);
    static QString get_UnicByMD5();
    static QString get_UnicByMD5(int sleep_MaxValue);
    static QString get_UnicByMD5_UP(bool toRandomize, int maxRandomValue);

    // ---- Dialogs -------------------------------------------------------------
    void myAlert(const QString &messageText, const QString &messageCaption, TMiscDialogTypes messageType);
    void myInformation(const QString &messageText, const QString &messageCaption, TMiscDialogTypes messageType);
    // kIdYes or kIdNo; 0 when no box could be shown.
    int myQuestion(const QString &messageText, const QString &messageCaption, TMiscDialogTypes messageType);
    // True only for a Yes answer: a box that could not be shown is not a Yes.
    bool myQuestion_Boolean(const QString &messageText, const QString &messageCaption, TMiscDialogTypes messageType);
    void show_MyAlert(const QString &target_Message);
    void show_MyInfo(const QString &target_Message);
    bool show_MyQuestion_Def_No(const QString &target_Message);
    bool show_MyQuestion_Def_Yes(const QString &target_Message);

    // ---- Waiting, programs, system queries ----------------------------------
    void sleep_ForMSec(quint32 targetMsec);
    // Opens a document with the desktop's default handler (xdg-open) or runs
    // an executable file; failures are shown with show_MyAlert and give false.
    bool myShellExecute(quintptr targetHandle, const QString &targetOperation, const QString &targetFileName,
                        const QString &inputParameters, const QString &targetDir, int showType, bool bgErrorAnswer,
                        bool waitTheExecutoin);
    // The text myShellExecute shows for a shell result code; empty for success codes.
    static QString shellErrorText(int code, bool bgErrorAnswer);
    static bool startNewProcess(const QString &targetApplication, const QString &inputParameters,
                                const QString &targetDir, TProcessInformation &processInformation);
    static bool terminateProcess(TProcessInformation &processInformation);
    static bool connected_ToInternet();
    static QString get_AppVersionInfo(QString &Major, QString &Minor, QString &Revision, QString &Build);
    static QString get_VersionInfo_ForFile(const QString &AFileName);
    static QString get_VersionInfo_ForFile(const QString &AFileName, int &AMajor, int &AMinor, int &ARelease,
                                           int &ABuild, QString &AFileDescription, QString &md5Sum);

    // ---- Folders ("/" is the delimiter on Linux) -----------------------------
    QString GetApplicationFolder();
    static QString checkForPathDelimiter(const QString &targetPath);
    static bool force_ThisFolder(const QString &targetDir);
    bool set_LogFolder(const QString &targetFolder, const QString &specificSubFolder);
    bool set_PersonalFolder(const QString &targetFolder, const QString &specificSubFolder);
    bool set_SettingsFolder(const QString &targetFolder, const QString &specificSubFolder);
    // Throws EInOutError when a copy fails.
    static void copy_AllFromTo(const QString &sourcePath, const QString &destinationPath, const QString &FileMask);
    static void delete_FilesFromDir(const QString &Directory, const QString &FileMask, bool DeleteSubDirs,
                                    bool SilentOperation);

    // ---- Daylight saving time, passwords, formats ---------------------------
    static TDSTPeriod askWindowsForDST();
    // The state in a given zone at a given moment (askWindowsForDST asks for
    // the system zone now); a zone without daylight rules uses itIs_SummerDTFor.
    static TDSTPeriod dstPeriodIn(const QTimeZone &zone, const QDateTime &when);
    static bool itIs_SummerDT();
    static bool itIs_SummerDTFor(const QDateTime &targetDT);
    static TPasswordScore check_PasswordStrength(const QString &password);
    static bool set_LocalShits(QChar tDateSeparator, QChar tTimeSeparator, QChar tDecimalSeparator,
                               const QString &tShortDateFormat, const QString &tShortTimeFormat,
                               const QString &tLongDateFormat, const QString &tLongTimeFormat);

    // ---- Date and time stamps (the current local time unless DT is given) ---
    static QString DateAndTimeToFilename(const QDateTime &DT = QDateTime::currentDateTime());
    static QString Date_ToLogHeader(const QDateTime &DT);
    static QString Time_ToLogHeader(const QDateTime &DT);
    static QString get_YearFor_FName(const QDateTime &DT = QDateTime::currentDateTime());
    static QString get_MonthFor_FName(const QDateTime &DT = QDateTime::currentDateTime());
    static QString get_DayFor_FName(const QDateTime &DT = QDateTime::currentDateTime());
    static QString get_HourFor_FName(const QDateTime &DT = QDateTime::currentDateTime());
    static QString get_MinFor_FName(const QDateTime &DT = QDateTime::currentDateTime());
    static QString get_SecFor_FName(const QDateTime &DT = QDateTime::currentDateTime());

    // ---- The component's own text log (UTF-8, CR LF lines) -----------------
    bool set_LogFile();
    void log_Text(const QString &targetText);
    // Throws EInOutError when the folder or file cannot be written.
    static void log_TextToFolder(const QString &targetFolder, const QString &targetFileName, const QString &targetText);
    QString get_LogFile() const;

private:
    void pumpMessages();
    bool setFolder(QString &field, const QString &targetFolder, const QString &specificSubFolder);

    QString fMyMessagesCaption;
    TWaitSleepForEvent fOnWaitSleepFor;
    quintptr fOwnerHWND = 0;
    IDialogs *fDialogs = nullptr;
    IMessagePump *fPump = nullptr;
    QString fPersonalFolder = QStringLiteral("./");
    QString fSettingsFolder = QStringLiteral("./");
    QString fLogFolder = QStringLiteral("./");
    QString fApplicationFolder = QStringLiteral("./");
    QString fLogFile;
};
