// qnctl error-text: the catalogue text of error codes in a chosen language.
#include "Command.h"

#include "errors/ErrorCatalogue.h"

namespace {

int runErrorText(qnctl::Context &ctx, const QStringList &args)
{
    const QString command = QStringLiteral("error-text");
    // An unknown language is a usage error, checked before any argument.
    const auto language = qn::errors::languageFromName(ctx.opt.language);
    if (!language)
        return qnctl::usageError(ctx, command,
                                 QStringLiteral("unknown language %1 (Bulgarian, English, Russian, Romanian, Poland)")
                                     .arg(ctx.opt.language));
    if (args.isEmpty())
        return qnctl::usageError(ctx, command, QStringLiteral("no error code given"));
    QList<qint32> codes;
    // Every argument is parsed before anything is printed, so one bad code prints no texts and
    // returns the usage exit code.
    for (const QString &arg : args) {
        bool ok = false;
        const qint32 code = arg.toInt(&ok);
        if (!ok)
            return qnctl::usageError(ctx, command, QStringLiteral("not an error code: %1").arg(arg));
        codes.append(code);
    }
    // One line per code in the order given; a code given twice is printed twice.
    for (qint32 code : codes)
        ctx.out << qn::errors::find_ErrorMessage(code, *language) << "\n";
    ctx.out.flush();
    return qnctl::ExitOk;
}

} // namespace

// CODE is declared required and repeating, so it takes every further argument as another code.
QNCTL_COMMAND({
    .name = QStringLiteral("error-text"),
    .summary = QStringLiteral("print the text of each error code (in the --language chosen), one per line"),
    .args = {{QStringLiteral("CODE"), QStringLiteral("an error code such as -111004"), false, true}},
    .run = runErrorText,
});
