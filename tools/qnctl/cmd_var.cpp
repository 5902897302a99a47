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

// Why the register cannot hold text (empty when it can): a control
// character (a TAB would split the command's fields) or a character outside
// its code page (it would arrive as "?" or as another letter).
QString unholdable(const QString &text)
{
    int position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        ++position;
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const QString character = text.mid(i, pair ? 2 : 1);
        const QString where = QStringLiteral("character %1 (U+%2)")
                                  .arg(position)
                                  .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        if (QChar::category(code) == QChar::Other_Control)
            return where + QStringLiteral(" is a control character");
        if (pair || fromRegisterText(toRegisterText(character)) != character)
            return QStringLiteral("%1 \"%2\" is not in the register's code page").arg(where, character);
        if (pair)
            ++i;
    }
    return {};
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
    if (const int rc = qnctl::refuseUnclosedBracket(ctx, command, QStringLiteral("NAME"), name); rc != qnctl::ExitOk)
        return rc;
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
    ctx.out << qnctl::dataForStdout(value ? fromRegisterText(value->Value()) : QString()) << "\n";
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
    if (const int rc = qnctl::refuseUnclosedBracket(ctx, command, QStringLiteral("NAME"), name); rc != qnctl::ExitOk)
        return rc;
    qint32 index = 0;
    if (!parseIndex(args.at(1), index))
        return qnctl::usageError(ctx, command, QStringLiteral("not an index (0 or more): %1").arg(args.at(1)));
    // The value is stored as the user wrote it; one the register cannot hold
    // is refused before anything is sent.
    const QString value = args.at(2).normalized(QString::NormalizationForm_C);
    if (const QString why = unholdable(value); !why.isEmpty()) {
        ctx.err << "qnctl: the register cannot hold this VALUE: " << why << " (nothing was sent)\n";
        ctx.err.flush();
        return qnctl::ExitFailure;
    }

    qnctl::DeviceConnection conn;
    if (const int rc = conn.open(ctx); rc != qnctl::ExitOk)
        return rc;
    TFiscalDevice &device = conn.device();
    // The value must be present: an empty value would make the register read
    // the variable instead of writing it.
    if (!device.add_Write_255(name, index, toRegisterText(value), TParameterType::ptString, QString(), QString(), 1,
                              65535, {TCheckParamOption::Presence}))
        return registrationFailed(ctx, conn);
    // A literal value: no bracketed symbols or backslash escapes in it.
    TCommandsItem *registered = device.find(QStringLiteral("write_") + name);
    TIOItem *valueParam = registered ? registered->iParams().find(QStringLiteral("Value")) : nullptr;
    if (!valueParam)
        return registrationFailed(ctx, conn);
    valueParam->setLiteral(true);
    if (!device.findAndExecute(QStringLiteral("write_") + name) || conn.errors().LastErrorCode() != 0)
        return conn.reportLastError(ctx);
    return qnctl::ExitOk;
}

} // namespace

QNCTL_COMMAND({
    .name = QStringLiteral("var-read"),
    .summary = QStringLiteral("print the value of a device variable (index 0 unless given)"),
    .args = {{QStringLiteral("NAME"), QStringLiteral("the variable's name, e.g. HeaderLine")},
             {QStringLiteral("INDEX"), QStringLiteral("a whole number, 0 or more (default 0)"), true}},
    .run = runVarRead,
});
QNCTL_COMMAND({
    .name = QStringLiteral("var-write"),
    .summary = QStringLiteral("write a value into a device variable"),
    .args = {{QStringLiteral("NAME"), QStringLiteral("the variable's name, e.g. HeaderLine")},
             {QStringLiteral("INDEX"), QStringLiteral("a whole number, 0 or more")},
             {QStringLiteral("VALUE"), QStringLiteral("the text to store, written as given (no bracketed symbols)")}},
    .run = runVarWrite,
    .details = QStringLiteral("VALUE is stored exactly as given. A value the register cannot hold (a control "
                              "character such as TAB, a character outside its code page) is refused and nothing is "
                              "sent."),
});
