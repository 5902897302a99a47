// qnctl var-read / var-write: a device variable read or written with command
// 255, registered as a command description and run by its name.
#include "Command.h"
#include "Connection.h"

#include "app/EcrText.h"
#include "fd/commands/ParamChecks.h"
#include "fd/commands/TCommandsItem.h"
#include "misc/CodePages.h"

namespace {

constexpr int kGeneralError = -1;
constexpr int kRegisterCodePage = 1251;

// Texts travel in the register's own code page (Windows-1251 with the Serbian
// Latin letters at DA-DE and FA-FE); the device converts with plain 1251.
QString toRegisterText(const QString &text)
{
    return qn::cp::decode(qn::app::UTFtoEcr(text), kRegisterCodePage);
}

QString fromRegisterText(const QString &text)
{
    return qn::app::ecrToUTF(qn::cp::encode(text, kRegisterCodePage));
}

// The index argument: a whole number, 0 or more.
bool parseIndex(const QString &text, qint32 &index)
{
    const auto v = fdcmd::strToInt32(text);
    if (!v || *v < 0)
        return false;
    index = *v;
    return true;
}

// Registration failed before anything was sent.
int registrationFailed(qnctl::Context &ctx, qnctl::DeviceConnection &conn)
{
    return qnctl::reportError(ctx, kGeneralError, conn.errors().get_ErrorMessageByCode(kGeneralError));
}

int runVarRead(qnctl::Context &ctx, const QStringList &args)
{
    const QString command = QStringLiteral("var-read");
    if (args.isEmpty() || args.size() > 2)
        return qnctl::usageError(ctx, command, QStringLiteral("expected NAME and an optional INDEX"));
    const QString name = args.at(0);
    if (name.isEmpty())
        return qnctl::usageError(ctx, command, QStringLiteral("empty variable name"));
    qint32 index = 0;
    if (args.size() == 2 && !parseIndex(args.at(1), index))
        return qnctl::usageError(ctx, command, QStringLiteral("not an index (0 or more): %1").arg(args.at(1)));

    qnctl::DeviceConnection conn;
    if (const int rc = conn.open(ctx); rc != qnctl::ExitOk)
        return rc;
    TFiscalDevice &device = conn.device();
    if (!device.add_Read_255_ErrCode(name, index, TParameterType::ptString, QString(), QString(), false))
        return registrationFailed(ctx, conn);
    const QString registered = QStringLiteral("read_") + name;
    if (!device.findAndExecute(registered) || conn.errors().LastErrorCode() != 0)
        return conn.reportLastError(ctx);
    const TCommandsItem *item = device.find(registered);
    const TIOItem *value = item ? item->oParams().find(QStringLiteral("VarValue")) : nullptr;
    ctx.out << (value ? fromRegisterText(value->Value()) : QString()) << "\n";
    ctx.out.flush();
    return qnctl::ExitOk;
}

int runVarWrite(qnctl::Context &ctx, const QStringList &args)
{
    const QString command = QStringLiteral("var-write");
    if (args.size() != 3)
        return qnctl::usageError(ctx, command, QStringLiteral("expected NAME, INDEX and VALUE"));
    const QString name = args.at(0);
    if (name.isEmpty())
        return qnctl::usageError(ctx, command, QStringLiteral("empty variable name"));
    qint32 index = 0;
    if (!parseIndex(args.at(1), index))
        return qnctl::usageError(ctx, command, QStringLiteral("not an index (0 or more): %1").arg(args.at(1)));

    qnctl::DeviceConnection conn;
    if (const int rc = conn.open(ctx); rc != qnctl::ExitOk)
        return rc;
    TFiscalDevice &device = conn.device();
    // The value must be present: an empty value would make the register read
    // the variable instead of writing it.
    if (!device.add_Write_255(name, index, toRegisterText(args.at(2)), TParameterType::ptString, QString(), QString(),
                              1, 65535, {TCheckParamOption::Presence}))
        return registrationFailed(ctx, conn);
    if (!device.findAndExecute(QStringLiteral("write_") + name) || conn.errors().LastErrorCode() != 0)
        return conn.reportLastError(ctx);
    return qnctl::ExitOk;
}

} // namespace

QNCTL_COMMAND({QStringLiteral("var-read"), QStringLiteral("NAME [INDEX]"),
               QStringLiteral("print the value of a device variable (index 0 unless given)"), runVarRead});
QNCTL_COMMAND({QStringLiteral("var-write"), QStringLiteral("NAME INDEX VALUE"),
               QStringLiteral("write a value into a device variable"), runVarWrite});
