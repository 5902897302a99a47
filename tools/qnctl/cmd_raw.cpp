// qnctl raw: one command through customCommand, the answer text on stdout.
#include "Command.h"
#include "Connection.h"

#include "fd/TDeviceDependent.h"

namespace {

int runRaw(qnctl::Context &ctx, const QStringList &args)
{
    if (args.isEmpty() || args.size() > 2)
        return qnctl::usageError(ctx, QStringLiteral("raw"), QStringLiteral("expected CMD and an optional TEXT"));
    bool ok = false;
    // toUInt leaves ok false for text that is not a number and for negatives.
    const uint command = args.at(0).toUInt(&ok);
    // The 0xFFFF bound keeps the later quint16 cast exact: "70000" is refused here instead of
    // being sent as 4464.
    if (!ok || command > 0xFFFF)
        return qnctl::usageError(ctx, QStringLiteral("raw"), QStringLiteral("CMD must be a number from 0 to 65535"));
    // When TEXT is omitted, value(1) gives an empty string, so the command goes out with no data.
    const QString written = args.value(1);
    // An unclosed bracket is refused before any connection is made, so nothing is sent.
    if (const int rc = qnctl::refuseUnclosedBracket(ctx, QStringLiteral("raw"), QStringLiteral("TEXT"), written);
        rc != qnctl::ExitOk)
        return rc;
    qnctl::DeviceConnection conn;
    // Bracketed special symbols ([TAB], [LF], ...) become their characters; a
    // byte written in brackets is taken in the register's code page, so that
    // it reaches the register as written.
    const QString text = TFDMisc::prepare_InputForSpecialSymbols(written, int(conn.device().dd()->CodePage()));
    if (const int rc = conn.open(ctx); rc != qnctl::ExitOk)
        return rc;
    QString answer;
    const bool received = conn.device().customCommand(quint16(command), text, answer);
    if (received)
        ctx.out << qnctl::dataForStdout(answer) << "\n";
    // Flushed even when nothing was received, before any error is reported on stderr.
    ctx.out.flush();
    // An answer that arrived with a nonzero last error code is still printed, and the exit code
    // comes from reportLastError.
    if (!received || conn.errors().LastErrorCode() != 0)
        return conn.reportLastError(ctx);
    return qnctl::ExitOk;
}

} // namespace

QNCTL_COMMAND({
    .name = QStringLiteral("raw"),
    .summary = QStringLiteral("send one command (TEXT may use [TAB] and the other bracketed symbols) and print the "
                              "answer text"),
    .args = {{QStringLiteral("CMD"), QStringLiteral("the command number, 0 to 65535")},
             {QStringLiteral("TEXT"),
              QStringLiteral("the command's data; [TAB], [LF], [CR], [\\xx] and [1B...] stand for their bytes"), true}},
    .run = runRaw,
    .details = QStringLiteral("Every \"[\" needs its \"]\": a text with an unclosed bracket is refused and nothing "
                              "is sent.\nA byte written in brackets ([1B!80]) is sent as written."),
});
