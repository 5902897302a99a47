// qnctl read-items, write-items, delete-items, convert: the Items page of the
// window on the command line, through the same article operations.
#include "Command.h"
#include "Connection.h"
#include "Progress.h"
#include "Signals.h"

#include "app/TArticleOperations.h"
#include "app/TFiscalDeviceLink.h"
#include "misc/CodePages.h"

#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace {

using qnctl::Context;

// The command's operations, for the Ctrl-C handler: the first Ctrl-C (or
// SIGTERM) ends the register command in progress and asks the running loop to
// stop (or the command to stop before its next step), a second one ends qnctl.
std::atomic<TArticleOperations *> gRunning{nullptr};
std::atomic<bool> gInterrupted{false};

extern "C" void onInterrupt()
{
    gInterrupted.store(true);
    if (TArticleOperations *ops = gRunning.load())
        ops->requestStop();
}

class TInterruptGuard {
public:
    explicit TInterruptGuard(TArticleOperations *ops)
    {
        gInterrupted = qnctl::signals::stopRequested();
        gRunning = ops;
        fPrevious = qnctl::signals::setHook(onInterrupt);
    }
    ~TInterruptGuard()
    {
        qnctl::signals::setHook(fPrevious);
        gRunning = nullptr;
    }

private:
    qnctl::signals::Hook fPrevious = nullptr;
};

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text.simplified();
}

// Message boxes become lines on stderr; the Yes/No question is asked on the
// terminal, or answered by --yes.
class TCliDialogs : public IDialogs {
public:
    TCliDialogs(Context &ctx, qnctl::Progress &progress, bool yes) : fCtx(ctx), fProgress(progress), fYes(yes) {}

    void alert(const QString &, const QString &text) override
    {
        line(text);
        fFailed = true;
    }
    void info(const QString &, const QString &text) override { line(text); }
    bool question(const QString &, const QString &text, bool defaultYes) override
    {
        if (fYes)
            return true;
        if (!isatty(fileno(stdin))) {
            if (!fYes)
                line(text + QStringLiteral(" No: there is no terminal to ask."));
            return false;
        }
        fProgress.finish();
        fCtx.err << text << (defaultYes ? " [Y/n] " : " [y/N] ");
        fCtx.err.flush();
        char buf[64] = {};
        if (!std::fgets(buf, sizeof buf, stdin))
            return false;
        const QString answer = QString::fromLocal8Bit(buf).trimmed().toLower();
        if (answer.isEmpty())
            return defaultYes;
        return answer == u"y" || answer == u"yes";
    }
    // A register refusal: "error CODE: MESSAGE".
    void deviceError(int code, const QString &message)
    {
        if (code == TFiscalDevice::kStoppedCode && gInterrupted.load())
            return; // said as "Stopped ..." at the end
        fProgress.finish();
        qnctl::reportError(fCtx, code, oneLine(message));
        fReported = true;
        fFailed = true;
    }
    bool reported() const { return fReported; }
    // An error was printed: the command fails whatever the operation returned.
    bool failed() const { return fFailed; }

private:
    void line(const QString &text)
    {
        fProgress.finish();
        // A message of several lines (an import's bad lines) keeps them.
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        for (const QString &part : t.split(u'\n', Qt::SkipEmptyParts))
            fCtx.err << oneLine(part) << "\n";
        fCtx.err.flush();
        fReported = true;
    }

    Context &fCtx;
    qnctl::Progress &fProgress;
    bool fYes;
    bool fReported = false;
    bool fFailed = false;
};

// One run of the article operations with qnctl's dialogs and progress bar.
struct TItemsRun {
    TItemsRun(Context &ctx, const QString &what, bool yes = false)
        : progress(what, !ctx.opt.quiet), dialogs(ctx, progress, yes), ops(&table), interrupt(&ops), ctx(ctx)
    {
        ops.setDialogs(&dialogs);
        ops.setProgress(&progress);
        ops.setDeviceErrorReporter([this](int code, const QString &m) {
            // The command fails at the first error: a read does not go on past
            // a refusal. The stop that ends it is no further error.
            if (stopOnError && dialogs.failed() && code == TFiscalDevice::kStoppedCode)
                return;
            dialogs.deviceError(code, m);
            if (stopOnError)
                ops.requestStop();
        });
    }

    // Opens the register (identification) and lets the operations use it.
    // Returns ExitOk, or the exit code to end the command with.
    int connect(qnctl::DeviceConnection &conn)
    {
        if (const int rc = conn.open(ctx); rc != qnctl::ExitOk)
            return rc;
        link.setDevice(&conn.device());
        ops.setDevice(&link);
        ops.setErrContainer(&conn.errors());
        return interrupted() ? stopped() : qnctl::ExitOk;
    }

    // Ctrl-C came: say so, and how far the loop got, and fail.
    bool interrupted() const { return gInterrupted.load(); }
    int stopped()
    {
        progress.finish();
        ctx.err << stoppedText() << "\n";
        ctx.err.flush();
        return qnctl::ExitFailure;
    }
    QString stoppedText() const
    {
        if (progress.maximum() <= 0)
            return QStringLiteral("Stopped.");
        const QLocale english(QLocale::English);
        return QStringLiteral("Stopped after %1 of %2 %3.")
            .arg(english.toString(progress.done()), english.toString(progress.maximum()), unit);
    }

    // Exit code of an operation's result; prints what has not been said yet.
    int exitCode(const TOperationResult &r)
    {
        progress.finish();
        if ((r.ok() && !dialogs.failed()) || interrupted())
            return interrupted() ? stopped() : qnctl::ExitOk;
        if (!dialogs.reported()) {
            if (r.errorCode != 0)
                return qnctl::reportError(ctx, r.errorCode, oneLine(r.message));
            if (r.outcome == TOperationResult::Stopped)
                ctx.err << stoppedText() << "\n";
            else if (r.outcome == TOperationResult::Cancelled)
                ctx.err << "Nothing done.\n";
            else if (!r.message.isEmpty())
                ctx.err << oneLine(r.message) << "\n";
            ctx.err.flush();
        }
        return qnctl::ExitFailure;
    }

    TArticleTable table;
    TFiscalDeviceLink link;
    qnctl::Progress progress;
    TCliDialogs dialogs;
    TArticleOperations ops;
    TInterruptGuard interrupt;
    Context &ctx;
    QString unit = QStringLiteral("rows"); // what the loop counts, for "Stopped after ..."
    bool stopOnError = false;
};

// The import options of write-items and convert: --encoding names the old
// layout's code page. False with a reason for an unknown code page, or one
// given for the new layout.
bool importOptions(const Context &ctx, const QString &command, TCsvLayout layout, qn::app::TCsvReadOptions &options,
                   QString &problem)
{
    if (!ctx.flag(QStringLiteral("--encoding")))
        return true;
    const QString name = ctx.value(QStringLiteral("--encoding"));
    options.oldCodePage = qn::app::csvCodePageFromName(name);
    if (options.oldCodePage == 0) {
        problem = QStringLiteral("unknown code page \"%1\": use 1251, 1250 or utf-8").arg(name);
        return false;
    }
    // The user named it: no question about names that look otherwise.
    options.askWhenNamesLookWrong = false;
    if (layout == TCsvLayout::New && options.oldCodePage != qn::cp::kUtf8) {
        problem = command + QStringLiteral(": --encoding is for old-layout files (--old); the new layout is UTF-8");
        return false;
    }
    return true;
}

int runReadItems(Context &ctx, const QStringList &args)
{
    TItemsRun run(ctx, QStringLiteral("PLU"));
    run.stopOnError = true;
    qnctl::DeviceConnection conn;
    if (const int rc = run.connect(conn); rc != qnctl::ExitOk)
        return rc;
    const TOperationResult r = run.ops.readItemsFromEcr();
    if (!r.ok() || run.interrupted() || run.dialogs.failed())
        return run.exitCode(r); // the output file is left as it was
    run.progress.setLabel(QStringLiteral("rows"));
    return run.exitCode(run.ops.CreateCSV(args[0]));
}

int runWriteItems(Context &ctx, const QStringList &args)
{
    qn::app::TCsvReadOptions csv;
    QString problem;
    const TCsvLayout layout = ctx.flag(QStringLiteral("--old")) ? TCsvLayout::Old : TCsvLayout::New;
    if (!importOptions(ctx, QStringLiteral("write-items"), layout, csv, problem))
        return qnctl::usageError(ctx, QStringLiteral("write-items"), problem);
    TItemsRun run(ctx, QStringLiteral("lines"));
    run.ops.setCsvReadOptions(csv);
    const TOperationResult imported = run.ops.importFile(args[0], layout);
    if (imported.outcome == TOperationResult::Cancelled && layout == TCsvLayout::Old) {
        ctx.err << "Name the file's code page: --encoding 1250 reads it as Windows-1250, --encoding 1251 imports it "
                   "as it is.\n";
        ctx.err.flush();
    }
    if (!imported.ok() || run.interrupted())
        return run.exitCode(imported);
    run.progress.setLabel(QStringLiteral("items"));
    qnctl::DeviceConnection conn;
    if (const int rc = run.connect(conn); rc != qnctl::ExitOk)
        return rc;
    return run.exitCode(run.ops.saveItemsToEcr());
}

int runDeleteItems(Context &ctx, const QStringList &args)
{
    const bool yes = ctx.flag(QStringLiteral("--yes"));
    if (!yes && !isatty(fileno(stdin)))
        return qnctl::usageError(ctx, QStringLiteral("delete-items"),
                                 QStringLiteral("not on a terminal: confirm with --yes"));
    TItemsRun run(ctx, QString(), yes);
    qnctl::DeviceConnection conn;
    if (const int rc = run.connect(conn); rc != qnctl::ExitOk)
        return rc;
    return run.exitCode(run.ops.deleteItemsInEcr(true));
}

int runConvert(Context &ctx, const QStringList &args)
{
    qn::app::TCsvReadOptions csv;
    QString problem;
    const TCsvLayout layout = ctx.flag(QStringLiteral("--old")) ? TCsvLayout::Old : TCsvLayout::New;
    if (!importOptions(ctx, QStringLiteral("convert"), layout, csv, problem))
        return qnctl::usageError(ctx, QStringLiteral("convert"), problem);
    TItemsRun run(ctx, QStringLiteral("lines"));
    run.ops.setCsvReadOptions(csv);
    const TOperationResult imported = run.ops.importFile(args[0], layout);
    if (imported.outcome == TOperationResult::Cancelled && layout == TCsvLayout::Old) {
        ctx.err << "Name the file's code page: --encoding 1250 reads it as Windows-1250, --encoding 1251 imports it "
                   "as it is.\n";
        ctx.err.flush();
    }
    if (!imported.ok() || run.interrupted())
        return run.exitCode(imported);
    run.progress.setLabel(QStringLiteral("rows"));
    return run.exitCode(run.ops.CreateCSV(args[1]));
}

} // namespace

// The options of the commands that import a file.
static const qnctl::OptionInfo kOldLayout{
    QStringLiteral("--old"), QString(),
    QStringLiteral("IN.csv is in the old layout (Windows-1251) instead of the new one")};
static const qnctl::OptionInfo kEncoding{
    QStringLiteral("--encoding"), QStringLiteral("CP"),
    QStringLiteral("the old layout's code page: 1251 (the default), 1250 or utf-8; UTF-8 with or without a "
                   "byte-order mark is recognised by itself")};

QNCTL_COMMAND({
    .name = QStringLiteral("read-items"),
    .summary = QStringLiteral("read all articles from the register into OUT.csv (export layout); "
                              "a failed read leaves OUT.csv untouched"),
    .args = {{QStringLiteral("OUT.csv"), QStringLiteral("the file to write")}},
    .run = runReadItems,
    .needsPacketFormat2 = true,
});
QNCTL_COMMAND({
    .name = QStringLiteral("write-items"),
    .summary = QStringLiteral("import IN.csv (new layout, --old: old layout, read as Windows-1251 unless "
                              "--encoding says otherwise; UTF-8 is recognised by itself) and program every row "
                              "into the register; a file with any bad line is refused whole"),
    .args = {{QStringLiteral("IN.csv"), QStringLiteral("the file to import")}},
    .options = {kOldLayout, kEncoding},
    .run = runWriteItems,
    .needsPacketFormat2 = true,
});
QNCTL_COMMAND({
    .name = QStringLiteral("delete-items"),
    .summary = QStringLiteral("delete all articles in the register; asks on a terminal, --yes confirms"),
    .options = {{QStringLiteral("--yes"), QString(), QStringLiteral("delete without asking")}},
    .run = runDeleteItems,
    .needsPacketFormat2 = true,
});
QNCTL_COMMAND({
    .name = QStringLiteral("convert"),
    .summary = QStringLiteral("import IN.csv (new layout, --old: old layout, code page as for write-items) and "
                              "export it to OUT.csv; no register"),
    .args = {{QStringLiteral("IN.csv"), QStringLiteral("the file to import")},
             {QStringLiteral("OUT.csv"), QStringLiteral("the file to write")}},
    .options = {kOldLayout, kEncoding},
    .run = runConvert,
});
