// qnctl load-logo, delete-logo and save-logo: the Logo page's two buttons and
// the loader's download, on the command line.
#include "Command.h"
#include "Connection.h"
#include "Progress.h"
#include "Signals.h"

#include "errors/RegisterStateHints.h"
#include "logo/LogoImage.h"
#include "logo/LogoPage.h"
#include "logo/TLoaderLogo.h"
#include "logo/TPictureControl.h"
#include "misc/SafeFiles.h"
#include "misc/SafeText.h"
#include "misc/UiHooks.h"

#include <QFileInfo>

#include <atomic>

namespace {

using qnctl::Context;

// Ctrl-C (or SIGTERM) during a transfer: the first one ends the register
// command in progress and stops the loader (also checked at every progress
// step), a second one ends qnctl.
std::atomic<bool> gInterrupted{false};

extern "C" void onLogoInterrupt()
{
    gInterrupted.store(true);
}

class InterruptGuard {
public:
    InterruptGuard()
    {
        gInterrupted = qnctl::signals::stopRequested();
        fPrevious = qnctl::signals::setHook(onLogoInterrupt);
    }
    ~InterruptGuard() { qnctl::signals::setHook(fPrevious); }

private:
    qnctl::signals::Hook fPrevious = nullptr;
};

// Message boxes of the loader become lines on stderr, where the article
// commands print their outcome too; stdout carries data only.
struct ConsoleDialogs : IDialogs {
    Context &ctx;
    explicit ConsoleDialogs(Context &c) : ctx(c) {}
    void alert(const QString &, const QString &text) override
    {
        ctx.err << qn::escapeControls(text) << '\n';
        ctx.err.flush();
    }
    void info(const QString &, const QString &text) override
    {
        ctx.err << qn::escapeControls(text) << '\n';
        ctx.err.flush();
    }
    bool question(const QString &, const QString &, bool defaultYes) override { return defaultYes; }
};

// The shared register connection with a logo loader wired to it as in the
// window, its progress shown on the terminal.
struct LogoSession {
    Context &ctx;
    ConsoleDialogs dialogs;
    qnctl::DeviceConnection connection;
    TPictureControl picture{nullptr, logo::kLogoWidth, logo::kLogoHeight};
    TLoaderLogo loader;
    qnctl::Progress progress;
    InterruptGuard interrupt;

    explicit LogoSession(Context &c) : ctx(c), dialogs(c), progress(QStringLiteral("bytes"), !c.opt.quiet)
    {
        connection.misc().setDialogs(&dialogs);
        loader.setFiscalDevice(&connection.device());
        loader.setImage(&picture);
        // The settings file goes to the tool's own folder, never the current one.
        loader.Settings().setFolder(logo::settingsFolder());
        // The loader switches the sniffer for its transfers: keep --sniff's choice.
        loader.Events().setActiveSniffer(!c.opt.sniff.isEmpty());
        loader.Events().setActivePorgress(true);
        loader.Events().setPorgressStep(1);
        loader.setOnStart([this](TLoaderLogo *, qint64 max) { progress.setMaximum(max); });
        loader.setOnProgress([this](TLoaderLogo *sender, qint64 value) {
            progress.setPosition(value);
            if (gInterrupted.load())
                sender->setStopThis(true);
        });
        loader.setOnEnd([this](TLoaderLogo *) { progress.finish(); });
    }

    ~LogoSession() { loader.setFiscalDevice(nullptr); }

    // Records a loader result and reports it when it is a failure. A stopped
    // upload ends without UPDATE: the loader counts that as done, but the
    // register keeps its old logo, so it is reported as stopped.
    int finish(int code, const QString &done)
    {
        progress.finish();
        connection.errors().setLastErrorCode(code);
        if (loader.StopThis() || gInterrupted.load()) {
            ctx.err << "Stopped.\n";
            return qnctl::ExitFailure;
        }
        if (code != 0)
            // A refusal owed to the register's state says on the same line
            // what to do at the register.
            return qnctl::reportError(
                ctx, code,
                qn::errors::withRegisterStateHint(code, connection.errors().LastErrorMessage()).replace(u'\n', u' '));
        ctx.err << done << '\n';
        return qnctl::ExitOk;
    }
};

int runLoadLogo(Context &ctx, const QStringList &args)
{
    if (args.size() != 1)
        return qnctl::usageError(ctx, QStringLiteral("load-logo"), QStringLiteral("one bitmap file expected"));
    const QString file = args.first();
    LogoSession session(ctx);
    if (!QFileInfo(file).isFile()) {
        session.connection.errors().setLastErrorCode(-16);
        return qnctl::reportError(ctx, -16,
                                  session.connection.errors().LastErrorMessage() + QStringLiteral(" (%1)").arg(file));
    }

    // The file is judged by its content before connecting: nothing is sent
    // that the register would refuse, and a refusal is one message.
    const logo::TLogoFileCheck check = logo::checkLogoFile(file);
    if (check.size.isValid()) {
        ctx.err << "Image size: " << logo::sizeText(check.size) << '\n';
        ctx.err.flush();
    }
    switch (check.verdict) {
    case logo::TLogoFileCheck::Fits:
        break;
    case logo::TLogoFileCheck::WrongSize:
        ctx.err << logo::kWrongSize << '\n';
        return qnctl::ExitFailure;
    case logo::TLogoFileCheck::NotMonoBitmap:
        // The older packet format sends the picture row by row, converted
        // to black and white on the way: any picture Qt reads will do.
        if (ctx.opt.protocol == 1)
            break;
        return qnctl::reportError(ctx, logo::kWrongFileType, check.message);
    case logo::TLogoFileCheck::Unreadable:
    case logo::TLogoFileCheck::Truncated:
        return qnctl::reportError(ctx, -1, check.message);
    }

    if (const int rc = session.connection.open(ctx); rc != qnctl::ExitOk)
        return rc;
    return session.finish(logo::sendLogo(session.loader, file), logo::kLogoLoaded);
}

int runDeleteLogo(Context &ctx, const QStringList &args)
{
    if (!args.isEmpty())
        return qnctl::usageError(ctx, QStringLiteral("delete-logo"), QStringLiteral("no arguments expected"));
    LogoSession session(ctx);
    QString why;
    const QString folder = logo::whiteLogoFolder(&why);
    if (folder.isEmpty())
        return qnctl::reportError(ctx, -1, why);
    // The white logo is written only once the register answered.
    if (const int rc = session.connection.open(ctx); rc != qnctl::ExitOk)
        return rc;
    const QString white = logo::writeWhiteLogo(folder, &why);
    if (white.isEmpty())
        return qnctl::reportError(ctx, -1, why);
    return session.finish(logo::sendLogo(session.loader, white), logo::kLogoDeleted);
}

int runSaveLogo(Context &ctx, const QStringList &args)
{
    if (args.size() != 1)
        return qnctl::usageError(ctx, QStringLiteral("save-logo"), QStringLiteral("one output file expected"));
    const QString file = args.first();
    // Checked before the first command, so that the download is not in vain.
    if (const QString problem = qn::files::outputPathProblem(file); !problem.isEmpty())
        return qnctl::reportError(ctx, -1, problem);
    LogoSession session(ctx);
    if (const int rc = session.connection.open(ctx); rc != qnctl::ExitOk)
        return rc;
    // The loader writes the file only when the whole logo was read.
    const int code = session.loader.save_ToFile(file);
    return session.finish(code, QStringLiteral("Logo saved: %1 (%2 bytes)").arg(file).arg(QFileInfo(file).size()));
}

} // namespace

QNCTL_COMMAND({
    .name = QStringLiteral("load-logo"),
    .summary = QStringLiteral("send a logo bitmap (at most 384 x 120, 1 bit per pixel) to the register"),
    .args = {{QStringLiteral("FILE.bmp"), QStringLiteral("the picture to send")}},
    .run = runLoadLogo,
});
QNCTL_COMMAND({
    .name = QStringLiteral("delete-logo"),
    .summary = QStringLiteral("remove the register's logo by sending an all-white one (writes white.bmp in the "
                              "tool's data folder)"),
    .run = runDeleteLogo,
});
QNCTL_COMMAND({
    .name = QStringLiteral("save-logo"),
    .summary = QStringLiteral("read the register's logo into OUT.bmp (written only when the whole logo was read)"),
    .args = {{QStringLiteral("OUT.bmp"), QStringLiteral("the file to write")}},
    .run = runSaveLogo,
});
