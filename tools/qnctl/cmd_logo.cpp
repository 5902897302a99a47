// qnctl load-logo, delete-logo and save-logo: the Logo page's two buttons and
// the loader's download, on the command line.
#include "Command.h"
#include "Progress.h"

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "logo/LogoImage.h"
#include "logo/TLoaderLogo.h"
#include "logo/TPictureControl.h"
#include "misc/TFDMisc.h"
#include "misc/UiHooks.h"
#include "transport/TComPortsUsage.h"
#include "transport/TRS232Connector.h"
#include "transport/TTCPIPConnector.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

using qnctl::Context;

// Message boxes of the loader: alerts go to stderr, information to stdout.
struct ConsoleDialogs : IDialogs {
    Context &ctx;
    explicit ConsoleDialogs(Context &c) : ctx(c) {}
    void alert(const QString &, const QString &text) override
    {
        ctx.err << text << '\n';
        ctx.err.flush();
    }
    void info(const QString &, const QString &text) override
    {
        ctx.out << text << '\n';
        ctx.out.flush();
    }
    bool question(const QString &, const QString &, bool defaultYes) override { return defaultYes; }
};

// The device, its helpers and the loader, as the window wires them.
struct LogoSession {
    Context &ctx;
    ConsoleDialogs dialogs;
    TErrContainer errors;
    TFDMisc misc;
    TFiscalDevice device;
    TPictureControl picture{nullptr, logo::kLogoWidth, logo::kLogoHeight};
    TLoaderLogo loader;
    qnctl::Progress progress;

    explicit LogoSession(Context &c) : ctx(c), dialogs(c), progress(QStringLiteral("bytes"), !c.opt.quiet)
    {
        misc.setDialogs(&dialogs);
        device.setDialogs(&dialogs);
        device.setMisc(&misc);
        device.setErrContainer(&errors);
        loader.setFiscalDevice(&device);
        loader.setImage(&picture);
        loader.Events().setActivePorgress(true);
        loader.Events().setPorgressStep(1);
        loader.setOnStart([this](TLoaderLogo *, qint64 max) { progress.setMaximum(max); });
        loader.setOnProgress([this](TLoaderLogo *, qint64 value) { progress.setPosition(value); });
        loader.setOnEnd([this](TLoaderLogo *) { progress.finish(); });
    }

    ~LogoSession()
    {
        if (device.activeConnector() && device.activeConnector()->Active())
            device.activeConnector()->closeConnection();
    }

    // Opens the line given by the global options. Failures are reported;
    // the result is the exit code.
    int connect()
    {
        const auto language = TFDMisc::StrToCase_FullMatch(
            ctx.opt.language, {QStringLiteral("Bulgarian"), QStringLiteral("English"), QStringLiteral("Russian"),
                               QStringLiteral("Romanian"), QStringLiteral("Poland")});
        if (language < 0)
            return qnctl::usageError(ctx, QString(), QStringLiteral("unknown language %1").arg(ctx.opt.language));
        errors.setLanguage(TErrorLanguages(language));
        const TPacketFormat format =
            ctx.opt.protocol == 1 ? TPacketFormat::protocol_Type1 : TPacketFormat::protocol_Type2;
        device.set_PacketFormat(format);
        device.dd()->LowLevel().setProtocolType(format);
        device.dd()->setCodePage(1251);
        int code = 0;
        try {
            if (!ctx.opt.tcp.isEmpty()) {
                const qsizetype colon = ctx.opt.tcp.lastIndexOf(QLatin1Char(':'));
                bool ok = false;
                const int port = colon > 0 ? ctx.opt.tcp.mid(colon + 1).toInt(&ok) : 0;
                if (!ok || port <= 0 || port > 0xFFFF)
                    return qnctl::usageError(ctx, QString(), QStringLiteral("--tcp needs HOST:PORT"));
                device.setCommunicationType(TCommunicationType::ct_TCPIP);
                device.TCPIP()->setAddress(ctx.opt.tcp.left(colon));
                device.TCPIP()->setPort(quint16(port));
                code = device.TCPIP()->openConnection();
            } else {
                if (ctx.opt.port.isEmpty())
                    return qnctl::usageError(ctx, QString(), QStringLiteral("no port given (--port or --tcp)"));
                device.setCommunicationType(TCommunicationType::ct_RS232);
                if (ctx.opt.port.contains(QLatin1Char('/')))
                    device.RS232()->setPortPath(ctx.opt.port);
                else
                    device.RS232()->setPort(TComPortsUsage::calculate_FromText(ctx.opt.port));
                device.RS232()->setBaudRate(ctx.opt.baud);
                code = device.RS232()->openConnection();
            }
        } catch (const EFDException &) {
            code = errors.LastErrorCode() != 0 ? errors.LastErrorCode() : -1;
        }
        if (code != 0) {
            if (errors.LastErrorCode() != code)
                errors.setLastErrorCode(code);
            return qnctl::reportError(ctx, code, errors.LastErrorMessage());
        }
        return qnctl::ExitOk;
    }

    // Records the loader's result and reports a failure.
    int fail(int code)
    {
        progress.finish();
        errors.setLastErrorCode(code);
        return qnctl::reportError(ctx, code, errors.LastErrorMessage());
    }

    // image_LoadFromFile, then load_FromFile, as the Logo page does.
    int send(const QString &file, const QString &done)
    {
        int code = loader.image_LoadFromFile(file);
        if (code != 0)
            return fail(code);
        code = loader.load_FromFile(file);
        if (code != 0)
            return fail(code);
        errors.setLastErrorCode(0);
        progress.finish();
        ctx.out << done << '\n';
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
        session.errors.setLastErrorCode(-16);
        return qnctl::reportError(ctx, -16, session.errors.LastErrorMessage() + QStringLiteral(" (%1)").arg(file));
    }

    // The size check of the Logo page comes first: nothing is sent when the
    // picture is larger than the register prints.
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull())
        return qnctl::reportError(ctx, -1,
                                  QStringLiteral("Cannot read the picture %1: %2").arg(file, reader.errorString()));
    ctx.out << "Image size: " << picture.width() << " x " << picture.height() << '\n';
    ctx.out.flush();
    if (picture.width() > logo::kLogoWidth || picture.height() > logo::kLogoHeight) {
        ctx.err << "Wrong size.\n";
        return qnctl::ExitFailure;
    }

    if (const int rc = session.connect(); rc != qnctl::ExitOk)
        return rc;
    return session.send(file, QStringLiteral("Logo loaded."));
}

int runDeleteLogo(Context &ctx, const QStringList &args)
{
    if (!args.isEmpty())
        return qnctl::usageError(ctx, QStringLiteral("delete-logo"), QStringLiteral("no arguments expected"));
    LogoSession session(ctx);
    const QString folder = QStringLiteral("./Settings");
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        ctx.err << "Cannot create folder \"\\Settings\", create it manually in the exe folder.\n";
        return qnctl::ExitFailure;
    }
    const QString white = folder + QStringLiteral("/white.bmp");
    try {
        logo::saveWhiteLogo(white);
    } catch (const EFDException &e) {
        return qnctl::reportError(ctx, -1, e.message());
    }
    if (const int rc = session.connect(); rc != qnctl::ExitOk)
        return rc;
    return session.send(white, QStringLiteral("Logo deleted."));
}

int runSaveLogo(Context &ctx, const QStringList &args)
{
    if (args.size() != 1)
        return qnctl::usageError(ctx, QStringLiteral("save-logo"), QStringLiteral("one output file expected"));
    LogoSession session(ctx);
    if (const int rc = session.connect(); rc != qnctl::ExitOk)
        return rc;
    // The loader writes the file only when the whole logo was read.
    const int code = session.loader.save_ToFile(args.first());
    if (code != 0)
        return session.fail(code);
    session.progress.finish();
    ctx.out << "Logo saved: " << args.first() << " (" << QFileInfo(args.first()).size() << " bytes)\n";
    return qnctl::ExitOk;
}

} // namespace

QNCTL_COMMAND({QStringLiteral("load-logo"), QStringLiteral("FILE.bmp"),
               QStringLiteral("send a logo bitmap (at most 384 x 120) to the register"), runLoadLogo});
QNCTL_COMMAND({QStringLiteral("delete-logo"), QString(),
               QStringLiteral("remove the register's logo by sending an all-white one (Settings/white.bmp)"),
               runDeleteLogo});
QNCTL_COMMAND({QStringLiteral("save-logo"), QStringLiteral("OUT.bmp"),
               QStringLiteral("read the register's logo into OUT.bmp (written only when the whole logo was read)"),
               runSaveLogo});
