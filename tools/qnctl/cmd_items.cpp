// qnctl read-items, write-items, delete-items, convert: the Items page of the
// window on the command line, through the same article operations.
#include "Command.h"
#include "Connection.h"
#include "Progress.h"

#include "app/TArticleOperations.h"
#include "app/TFiscalDeviceLink.h"
#include "misc/SafeFiles.h"
#include "misc/SafeText.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

using qnctl::Context;

// The command's operations, for the Ctrl-C handler: the first Ctrl-C asks the
// running loop to stop after the row in progress (or the command to stop
// before its next step), a second one ends qnctl.
std::atomic<TArticleOperations *> gRunning{nullptr};
std::atomic<bool> gInterrupted{false};

extern "C" void onInterrupt(int)
{
    gInterrupted.store(true);
    if (TArticleOperations *ops = gRunning.load())
        ops->requestStop();
    std::signal(SIGINT, SIG_DFL);
}

class TInterruptGuard {
public:
    explicit TInterruptGuard(TArticleOperations *ops)
    {
        gInterrupted = false;
        gRunning = ops;
        fPrevious = std::signal(SIGINT, onInterrupt);
    }
    ~TInterruptGuard()
    {
        std::signal(SIGINT, fPrevious == SIG_ERR ? SIG_DFL : fPrevious);
        gRunning = nullptr;
    }

private:
    void (*fPrevious)(int) = SIG_DFL;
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

    void alert(const QString &, const QString &text) override { line(text); }
    void info(const QString &, const QString &text) override { line(text); }
    bool question(const QString &, const QString &text, bool defaultYes) override
    {
        if (fYes)
            return true;
        if (!isatty(fileno(stdin)))
            return false;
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
        fProgress.finish();
        qnctl::reportError(fCtx, code, oneLine(message));
        fReported = true;
    }
    bool reported() const { return fReported; }

private:
    void line(const QString &text)
    {
        fProgress.finish();
        fCtx.err << qn::escapeControls(oneLine(text)) << "\n";
        fCtx.err.flush();
        fReported = true;
    }

    Context &fCtx;
    qnctl::Progress &fProgress;
    bool fYes;
    bool fReported = false;
};

// One run of the article operations with qnctl's dialogs and progress bar.
struct TItemsRun {
    TItemsRun(Context &ctx, const QString &what, bool yes = false)
        : progress(what, !ctx.opt.quiet), dialogs(ctx, progress, yes), ops(&table), interrupt(&ops), ctx(ctx)
    {
        ops.setDialogs(&dialogs);
        ops.setProgress(&progress);
        ops.setDeviceErrorReporter([this](int code, const QString &m) { dialogs.deviceError(code, m); });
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

    // Ctrl-C came between two steps: say so and fail.
    bool interrupted() const { return gInterrupted.load(); }
    int stopped()
    {
        progress.finish();
        ctx.err << "Stopped.\n";
        ctx.err.flush();
        return qnctl::ExitFailure;
    }

    // Exit code of an operation's result; prints what has not been said yet.
    int exitCode(const TOperationResult &r)
    {
        progress.finish();
        if (r.ok())
            return interrupted() ? stopped() : qnctl::ExitOk;
        if (!dialogs.reported()) {
            if (r.errorCode != 0)
                return qnctl::reportError(ctx, r.errorCode, oneLine(r.message));
            if (r.outcome == TOperationResult::Stopped)
                ctx.err << "Stopped.\n";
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
};

// Splits "[--old] A [B]" style arguments; false on an unknown option or a wrong count.
bool takeArgs(const QStringList &args, const QStringList &flags, int count, QStringList &positional, QStringList &given)
{
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("--"))) {
            if (!flags.contains(a))
                return false;
            given << a;
        } else {
            positional << a;
        }
    }
    return positional.size() == count;
}

int runReadItems(Context &ctx, const QStringList &args)
{
    QStringList pos, flags;
    if (!takeArgs(args, {}, 1, pos, flags))
        return qnctl::usageError(ctx, QStringLiteral("read-items"), QStringLiteral("expected one output file"));
    // Checked before the first command, so that the read is not in vain.
    if (const QString problem = qn::files::outputPathProblem(pos[0]); !problem.isEmpty())
        return qnctl::reportError(ctx, -1, problem);
    TItemsRun run(ctx, QStringLiteral("PLU"));
    qnctl::DeviceConnection conn;
    if (const int rc = run.connect(conn); rc != qnctl::ExitOk)
        return rc;
    const TOperationResult r = run.ops.readItemsFromEcr();
    if (!r.ok() || run.interrupted())
        return run.exitCode(r); // the output file is left as it was
    run.progress.setLabel(QStringLiteral("rows"));
    return run.exitCode(run.ops.CreateCSV(pos[0]));
}

int runWriteItems(Context &ctx, const QStringList &args)
{
    QStringList pos, flags;
    if (!takeArgs(args, {QStringLiteral("--old")}, 1, pos, flags))
        return qnctl::usageError(ctx, QStringLiteral("write-items"), QStringLiteral("expected one input file"));
    TItemsRun run(ctx, QStringLiteral("lines"));
    const TCsvLayout layout = flags.contains(QLatin1String("--old")) ? TCsvLayout::Old : TCsvLayout::New;
    const TOperationResult imported = run.ops.importFile(pos[0], layout);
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
    QStringList pos, flags;
    if (!takeArgs(args, {QStringLiteral("--yes")}, 0, pos, flags))
        return qnctl::usageError(ctx, QStringLiteral("delete-items"), QStringLiteral("unexpected argument"));
    const bool yes = flags.contains(QLatin1String("--yes"));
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
    QStringList pos, flags;
    if (!takeArgs(args, {QStringLiteral("--old")}, 2, pos, flags))
        return qnctl::usageError(ctx, QStringLiteral("convert"),
                                 QStringLiteral("expected an input and an output file"));
    TItemsRun run(ctx, QStringLiteral("lines"));
    const TCsvLayout layout = flags.contains(QLatin1String("--old")) ? TCsvLayout::Old : TCsvLayout::New;
    const TOperationResult imported = run.ops.importFile(pos[0], layout);
    if (!imported.ok() || run.interrupted())
        return run.exitCode(imported);
    run.progress.setLabel(QStringLiteral("rows"));
    return run.exitCode(run.ops.CreateCSV(pos[1]));
}

} // namespace

QNCTL_COMMAND({QStringLiteral("read-items"), QStringLiteral("OUT.csv"),
               QStringLiteral("read all articles from the register into OUT.csv (export layout); "
                              "a failed read leaves OUT.csv untouched"),
               runReadItems});
QNCTL_COMMAND({QStringLiteral("write-items"), QStringLiteral("[--old] IN.csv"),
               QStringLiteral("import IN.csv (new layout, --old: old layout) and program every row into the register"),
               runWriteItems});
QNCTL_COMMAND({QStringLiteral("delete-items"), QStringLiteral("[--yes]"),
               QStringLiteral("delete all articles in the register; asks on a terminal, --yes confirms"),
               runDeleteItems});
QNCTL_COMMAND({QStringLiteral("convert"), QStringLiteral("[--old] IN.csv OUT.csv"),
               QStringLiteral("import IN.csv (new layout, --old: old layout) and export it to OUT.csv; no register"),
               runConvert});
