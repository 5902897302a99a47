// The operations behind the Items page: reading the articles from the
// register, writing them, deleting them, importing and exporting CSV files.
// UI-independent: the window and qnctl drive it and implement the dialog,
// progress and message-pump interfaces. Everything runs on the caller's
// thread; the loops pump once per row and honour the stop flag.
#pragma once

#include "app/ArticleCsv.h"
#include "app/IArticleDevice.h"
#include "app/TArticleTable.h"
#include "errors/TErrContainer.h"
#include "misc/UiHooks.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

// Register results the operations treat specially.
namespace qn::app {
constexpr int kCodePluNotFound = -111004; // "PLU code was not found"
constexpr int kCodeSilent = -106000;      // refused without a message
constexpr int kCommandItems = 107;        // article command
constexpr int kLastPlu = 24000;
} // namespace qn::app

// Outcome of one operation, for callers that need more than the messages
// (qnctl's exit code).
struct TOperationResult {
    enum Outcome {
        Done,      // finished
        Stopped,   // the stop flag ended it
        Failed,    // a register error, a refused value, a file error
        Cancelled, // the user said No, or nothing to do
    };
    Outcome outcome = Done;
    int errorCode = 0; // the register's code when a command failed, else 0
    QString message;   // the text shown for a failure
    int rows = 0;      // rows read, written, imported or exported
    bool ok() const { return outcome == Done; }
};

class TArticleOperations : public QObject {
    Q_OBJECT
public:
    explicit TArticleOperations(TArticleTable *table, QObject *owner = nullptr);
    ~TArticleOperations() override;

    // Wiring. Nulls are allowed: no dialogs shows nothing (a question answers
    // No), no progress shows none, no pump pumps nothing, no device fails
    // register operations with "Not connected to the device.".
    void setDevice(IArticleDevice *device) { fDevice = device; }
    void setErrContainer(TErrContainer *errors) { fErrors = errors; }
    void setDialogs(IDialogs *dialogs) { fDialogs = dialogs; }
    void setProgress(IProgress *progress) { fProgress = progress; }
    void setMessagePump(IMessagePump *pump) { fPump = pump; }
    TArticleTable *table() const { return fTable; }
    // How the next imports read old-layout files (their code page).
    void setCsvReadOptions(const qn::app::TCsvReadOptions &options) { fCsvOptions = options; }
    const qn::app::TCsvReadOptions &csvReadOptions() const { return fCsvOptions; }
    // Caption of the message boxes (empty: the driver's default).
    void setMessageCaption(const QString &caption) { fCaption = caption; }

    // Failures of register commands are shown through the dialogs' alert by
    // default; a driver that wants the code (qnctl) installs its own reporter.
    using TDeviceErrorReporter = std::function<void(int code, const QString &message)>;
    void setDeviceErrorReporter(TDeviceErrorReporter reporter) { fReporter = std::move(reporter); }

    // Stop request (the Stop button, Ctrl-C). Safe to call from a signal
    // handler. Every operation clears it when it starts, so only a request
    // made while it runs counts.
    void requestStop() { fStopRead.store(true); }
    bool stopRequested() const { return fStopRead.load(); }

    // A batch operation is running (the window's busy state).
    bool Working() const { return fWorking; }

    // --- Buttons -------------------------------------------------------
    // "Read items from ECR": replaces the table with the register's articles
    // once the first one arrives; a read that fails or is stopped before it
    // keeps the previous table, a later failure says the table is partial.
    TOperationResult readItemsFromEcr();
    // "Save items to ECR": programs every row in table order.
    TOperationResult saveItemsToEcr();
    // "Delete items in ECR": asks, deletes all articles, empties the table.
    // With askFirst false the question is skipped (qnctl --yes).
    TOperationResult deleteItemsInEcr(bool askFirst = true);
    // "Import from OLD file..." / "Import from new file..." after the file was
    // chosen: "File does not exist." for a missing file, else the import.
    TOperationResult importFile(const QString &fileName, TCsvLayout layout);
    // "Export to file..." after the file was chosen: the file name check,
    // then CreateCSV.
    TOperationResult exportFile(const QString &fileName);
    // "Clear table".
    void clearTable();

    // --- Steps ---------------------------------------------------------
    // The error container's last code after a register command: true for 0;
    // false without a message for -111004 and -106000; otherwise the message
    // (with a line on what to do at the register, for the refusals that
    // depend on its state) is reported and the result is false. Inside the
    // read, write and delete loops nothing is reported here: they say what
    // happened with their own message (which row, how many rows), and say it
    // for every code when writing or deleting.
    bool StatusUpdate();
    // The range of programmed PLU numbers.
    void items_findFirstAndLast(qint64 &first, qint64 &last);
    TOperationResult ReadItems_inRange(qint64 fromPlu, qint64 toPlu);
    // Reads one PLU; true when a row was added. Throws EFDException on a
    // value that does not convert.
    bool readItem(qint64 plu);
    // Sends `row` under `plu`; true when the register accepted it.
    bool SaveItem(const TArticle &row, qint64 plu);
    // The message of a write that ended at a row: "PLU 28 (row 28) was
    // refused: <text>. 27 of 1,500 rows were written." (a line of what to do at
    // the register follows when the code has one). row is 1-based.
    static QString rowRefusalText(qint64 plu, qint64 row, int code, const QString &message, qint64 written,
                                  qint64 total);
    TOperationResult importFromCsv(const QString &fileName);
    TOperationResult importFromCsvNew(const QString &fileName);
    // Writes the export file: built completely in memory, written to a
    // temporary file beside the target and renamed over it only when
    // complete, so a failure or a stop never touches an existing file.
    TOperationResult CreateCSV(const QString &fileName);

    // The article-programming text of a row ("P", TAB, PLU, TAB, ...).
    static QString articleProgrammingText(const TArticle &row, qint64 plu);
    // The export's name check: the name without its folder, cut at its first
    // "." and trimmed, must not be empty.
    static bool isExportFileNameValid(const QString &fileName);

Q_SIGNALS:
    // The busy state (true) and back to idle (false): OpraviControlite.
    void busyChanged(bool busy);
    // Whether Stop can be pressed now (only while reading).
    void stopEnabledChanged(bool enabled);

private:
    class TBusy;
    class TDeferReports;
    // The frame of the operations on the register: the busy state, the stop
    // request cleared (and the Stop button offered when stoppable), the device
    // check, and a failure reported as the alert "label: text".
    TOperationResult deviceOperation(const char *label, bool stoppable,
                                     const std::function<void(TOperationResult &)> &body);
    TOperationResult importLines(const QString &fileName, TCsvLayout layout);
    QString command(const QString &text);
    void alert(const QString &text);
    void info(const QString &text);
    void reportDeviceError(int code, const QString &message);
    bool takeStop();
    void pump();
    void gaugeStart(qint64 maximum);
    void gaugeStep();
    int lastCode() const;

    QPointer<TArticleTable> fTable;
    IArticleDevice *fDevice = nullptr;
    QPointer<TErrContainer> fErrors;
    IDialogs *fDialogs = nullptr;
    IProgress *fProgress = nullptr;
    IMessagePump *fPump = nullptr;
    QString fCaption;
    qn::app::TCsvReadOptions fCsvOptions;
    TDeviceErrorReporter fReporter;
    std::atomic<bool> fStopRead{false};
    bool fWorking = false;
    int fBusyDepth = 0;
    qint64 fGaugeMax = 0;
    qint64 fGaugePos = 0;
    TOperationResult *fCurrent = nullptr; // result of the running button, for StatusUpdate
    bool fDeferReports = false;           // StatusUpdate keeps failures for the loop's own message
    bool fReplaceTable = false;           // a read empties the table when its first row arrives
};
