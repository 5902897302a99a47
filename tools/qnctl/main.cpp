// qnctl: command-line companion of the import tool.
#include "Command.h"
#include "Signals.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace qnctl {

static std::vector<CommandInfo> &registry()
{
    static std::vector<CommandInfo> r;
    return r;
}

bool registerCommand(CommandInfo info)
{
    registry().push_back(std::move(info));
    std::sort(registry().begin(), registry().end(),
              [](const CommandInfo &a, const CommandInfo &b) { return a.name < b.name; });
    return true;
}

const std::vector<CommandInfo> &commands()
{
    return registry();
}

int usageError(Context &ctx, const QString &command, const QString &message)
{
    if (!message.isEmpty())
        ctx.err << "qnctl: " << message << "\n";
    for (const auto &c : commands())
        if (c.name == command)
            ctx.err << "usage: qnctl [options] " << c.name << " " << c.usage << "\n";
    if (command.isEmpty())
        ctx.err << "usage: qnctl [options] COMMAND [ARGS...]; see qnctl --help\n";
    ctx.err.flush();
    return ExitUsage;
}

int reportError(Context &ctx, int code, const QString &message)
{
    ctx.err << "error " << code << ": " << message << "\n";
    ctx.err.flush();
    return ExitFailure;
}

static void printHelp(QTextStream &out)
{
    out << "qnctl " << QN_VERSION << " - command-line companion of the VR-71QN import tool\n\n"
        << "usage: qnctl [options] COMMAND [ARGS...]\n\n"
        << "options:\n"
        << "  --language L     error text language: Bulgarian, English, Russian, Romanian, Poland\n"
        << "  --port P         serial port: a number (3 or \"COM 3\") or a device path (/dev/ttyUSB0)\n"
        << "  --baud N         line speed (default 115200)\n"
        << "  --tcp HOST:PORT  connect over TCP/IP instead of the serial port\n"
        << "  --protocol 1|2   packet format (default 2)\n"
        << "  --sniff FILE     record the traffic in FILE\n"
        << "  --quiet          no progress bar\n"
        << "  --help, --version\n\n"
        << "commands:\n";
    for (const auto &c : commands())
        out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
}

static int run(Context &ctx, QStringList args)
{
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString o = args.takeFirst();
        auto value = [&](QString &dst) {
            if (args.isEmpty())
                return false;
            dst = args.takeFirst();
            return true;
        };
        QString v;
        bool ok = true;
        if (o == QLatin1String("--help")) {
            printHelp(ctx.out);
            return ExitOk;
        } else if (o == QLatin1String("--version")) {
            ctx.out << "qnctl " << QN_VERSION << "\n";
            return ExitOk;
        } else if (o == QLatin1String("--quiet")) {
            ctx.opt.quiet = true;
        } else if (o == QLatin1String("--language")) {
            ok = value(ctx.opt.language);
        } else if (o == QLatin1String("--port")) {
            ok = value(ctx.opt.port);
        } else if (o == QLatin1String("--tcp")) {
            ok = value(ctx.opt.tcp);
        } else if (o == QLatin1String("--sniff")) {
            ok = value(ctx.opt.sniff);
        } else if (o == QLatin1String("--baud")) {
            ok = value(v);
            ctx.opt.baud = v.toInt(&ok);
            ok = ok && ctx.opt.baud > 0;
        } else if (o == QLatin1String("--protocol")) {
            ok = value(v);
            ctx.opt.protocol = v.toInt(&ok);
            ok = ok && (ctx.opt.protocol == 1 || ctx.opt.protocol == 2);
        } else {
            return usageError(ctx, QString(), QStringLiteral("unknown option %1").arg(o));
        }
        if (!ok)
            return usageError(ctx, QString(), QStringLiteral("bad or missing value for %1").arg(o));
    }
    if (args.isEmpty())
        return usageError(ctx, QString(), QStringLiteral("no command given"));
    const QString name = args.takeFirst();
    for (const auto &c : commands())
        if (c.name == name)
            return c.run(ctx, args);
    return usageError(ctx, QString(), QStringLiteral("unknown command %1").arg(name));
}

} // namespace qnctl

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qnctl::signals::install();
    QTextStream out(stdout);
    QTextStream err(stderr);
    qnctl::Context ctx{{}, out, err};
    QStringList args = app.arguments();
    args.removeFirst();
    const int rc = qnctl::run(ctx, args);
    out.flush();
    err.flush();
    return rc;
}
