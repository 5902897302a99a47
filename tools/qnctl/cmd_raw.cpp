// qnctl raw: one command through customCommand, the answer text on stdout.
#include "Command.h"
#include "Connection.h"

namespace {

int runRaw(qnctl::Context &ctx, const QStringList &args)
{
    if (args.isEmpty() || args.size() > 2)
        return qnctl::usageError(ctx, QStringLiteral("raw"), QStringLiteral("expected CMD and an optional TEXT"));
    bool ok = false;
    const uint command = args.at(0).toUInt(&ok);
    if (!ok || command > 0xFFFF)
        return qnctl::usageError(ctx, QStringLiteral("raw"), QStringLiteral("CMD must be a number from 0 to 65535"));
    qnctl::DeviceConnection conn;
    if (const int rc = conn.open(ctx); rc != qnctl::ExitOk)
        return rc;
    // Bracketed special symbols ([TAB], [LF], ...) become their characters.
    const QString text = args.size() > 1 ? TFDMisc::prepare_InputForSpecialSymbols(args.at(1)) : QString();
    QString answer;
    const bool received = conn.device().customCommand(quint16(command), text, answer);
    if (received)
        ctx.out << answer << "\n";
    ctx.out.flush();
    if (!received || conn.errors().LastErrorCode() != 0)
        return conn.reportLastError(ctx);
    return qnctl::ExitOk;
}

} // namespace

QNCTL_COMMAND({QStringLiteral("raw"), QStringLiteral("CMD [TEXT]"),
               QStringLiteral("send one command (TEXT may use [TAB] and the other bracketed symbols) and print the "
                              "answer text"),
               runRaw});
