// qnctl info: connects like the window and prints the register's identification.
#include "Command.h"
#include "Connection.h"

#include "misc/SafeText.h"

#include "fd/TDeviceDependent.h"

namespace {

// Takes no arguments and opens the register connection. Then it prints 18 identification fields as
// "name: value" lines, each value passed through qn::escapeControls.
int runInfo(qnctl::Context &ctx, const QStringList &args)
{
    if (!args.isEmpty())
        return qnctl::usageError(ctx, QStringLiteral("info"), QStringLiteral("no arguments expected"));
    qnctl::DeviceConnection conn;
    // A failed open returns that exit code unchanged, so nothing reaches stdout.
    if (const int rc = conn.open(ctx); rc != qnctl::ExitOk)
        return rc;
    const TI90 &i90 = conn.device().dd()->i90();
    // Index i picks both the field's name in TI90::kFields and its value in i90, so the two share
    // one order.
    for (int i = 0; i < 18; ++i)
        ctx.out << TI90::kFields[i].name << ": " << qn::escapeControls(i90.value(i)) << "\n";
    return qnctl::ExitOk;
}

} // namespace

QNCTL_COMMAND({
    .name = QStringLiteral("info"),
    .summary = QStringLiteral("connect (identification after open) and print the register's identification"),
    .run = runInfo,
});
