// qnctl ports: the serial ports as the window lists them, with the device behind each entry.
#include "Command.h"

#include "transport/TComPortsUsage.h"

namespace {

int runPorts(qnctl::Context &ctx, const QStringList &args)
{
    if (!args.isEmpty())
        return qnctl::usageError(ctx, QStringLiteral("ports"), QStringLiteral("no arguments expected"));
    // A device path given with --port (e.g. the virtual register's pseudo-terminal)
    // is listed too, with the number the window would give it.
    if (ctx.opt.port.startsWith(QLatin1Char('/')))
        TComPortsUsage::addVirtualPort(ctx.opt.port);
    const QList<TComPortsUsage::TPortEntry> ports = TComPortsUsage::discover();
    if (ports.isEmpty() && !ctx.opt.quiet)
        ctx.err << "qnctl: no serial ports found\n";
    for (const TComPortsUsage::TPortEntry &p : ports)
        ctx.out << p.entry << '\t' << p.device << '\n';
    return qnctl::ExitOk;
}

} // namespace

QNCTL_COMMAND({
    .name = QStringLiteral("ports"),
    .summary = QStringLiteral("list the serial ports, one \"COM nnn<TAB>device\" line each"),
    .run = runPorts,
});
