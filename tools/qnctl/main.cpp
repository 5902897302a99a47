// qnctl: command-line companion of the import tool.
#include "Command.h"
#include "Signals.h"

#include "misc/SafeText.h"
#include "misc/TFDMisc.h"

#include <CLI/CLI.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <memory>

#include <cstdio>
#include <unistd.h>

namespace qnctl {

// The list lives in a function-local static, so commands registered from static initializers in
// other files find it constructed whatever order those files initialize in.
static std::vector<CommandInfo> &registry()
{
    static std::vector<CommandInfo> r;
    return r;
}

// The list is sorted again after each registration, so help output and lookups do not depend on
// registration order; the true result lets a registration initialize a namespace-scope constant
// such as kHelpRegistered.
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

static const CommandInfo *findCommand(const QString &name)
{
    // Linear search by exact name; an unknown or empty name gives nullptr, which makes usageError
    // fall back to the generic usage line.
    for (const auto &c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

QString synopsis(const CommandInfo &command)
{
    // Options come first, each in brackets with its value name if it takes one, then arguments,
    // with "..." for a repeating one and brackets for an optional one. Example: a flag --force, an
    // option --mode with value name M and an optional repeating FILE give "[--force] [--mode M]
    // [FILE...]"; a command with neither gives an empty string.
    QStringList parts;
    for (const OptionInfo &o : command.options)
        parts << (o.valueName.isEmpty() ? QStringLiteral("[%1]").arg(o.name)
                                        : QStringLiteral("[%1 %2]").arg(o.name, o.valueName));
    for (const ArgumentInfo &a : command.args) {
        const QString name = a.repeating ? a.name + QLatin1String("...") : a.name;
        parts << (a.optional ? QStringLiteral("[%1]").arg(name) : name);
    }
    return parts.join(QLatin1Char(' '));
}

static QString usageLine(const CommandInfo &c)
{
    const QString args = synopsis(c);
    // The separating space is added only when the synopsis is non-empty, so a command without
    // options or arguments gets no trailing blank.
    return QStringLiteral("usage: qnctl [options] ") + c.name +
           (args.isEmpty() ? QString() : QLatin1String(" ") + args);
}

int usageError(Context &ctx, const QString &command, const QString &message)
{
    // An empty message prints only the usage line. The result is always ExitUsage, so callers can
    // return it directly.
    if (!message.isEmpty())
        ctx.err << "qnctl: " << message << "\n";
    if (const CommandInfo *c = findCommand(command))
        ctx.err << usageLine(*c) << "\n";
    else
        ctx.err << "usage: qnctl [options] COMMAND [ARGS...]; see qnctl --help\n";
    ctx.err.flush();
    return ExitUsage;
}

int refuseUnclosedBracket(Context &ctx, const QString &command, const QString &what, const QString &text)
{
    // A negative position means no unclosed bracket, and ExitOk is returned. Otherwise the report
    // gives a 1-based character number (a bracket at index 4 is character 5) and up to 20
    // characters starting at the bracket.
    const qsizetype at = TFDMisc::find_UnclosedBracket(text);
    if (at < 0)
        return ExitOk;
    return usageError(ctx, command,
                      QStringLiteral("%1 has a \"[\" without its \"]\" at character %2: %3 (nothing was sent)")
                          .arg(what)
                          .arg(at + 1)
                          .arg(text.mid(at, 20)));
}

QString dataForStdout(const QString &text)
{
    // Control characters other than tabs are escaped only when standard output is a terminal;
    // redirected or piped output gets the text unchanged.
    return isatty(fileno(stdout)) ? qn::escapeControlsKeepingTabs(text) : text;
}

int reportError(Context &ctx, int code, const QString &message)
{
    // The message is escaped before printing; the code is only shown, and the result is always
    // ExitFailure.
    ctx.err << "error " << code << ": " << qn::escapeControls(message) << "\n";
    ctx.err.flush();
    return ExitFailure;
}

// ---- help ---------------------------------------------------------------------

namespace {

// The options every command takes, before or after the command name.
struct GlobalOptionHelp {
    const char *name;
    const char *help;
};
constexpr GlobalOptionHelp kGlobalOptions[] = {
    {"--language L", "error text language: Bulgarian, English, Russian, Romanian, Poland"},
    {"--port P", "serial port: a number (3 or \"COM 3\") or a device path (/dev/ttyUSB0)"},
    {"--baud N", "line speed (default 115200)"},
    {"--tcp HOST:PORT", "connect over TCP/IP instead of the serial port; an IPv6 address in brackets: [::1]:4000"},
    {"--protocol 1|2", "packet format (default 2)"},
    {"--sniff FILE", "record the traffic in FILE (the name is used as given)"},
    {"--quiet", "no progress bar"},
    {"-h, --help", "this help; COMMAND --help or qnctl help COMMAND: the command's own help"},
    {"--version", "the program's version"},
};

struct ExitCodeHelp {
    const char *code;
    const char *meaning;
};
constexpr ExitCodeHelp kExitCodes[] = {
    {"0", "success"},
    {"1", "failure: anything printed as an error, a refusal by the register or by qnctl, a stop (Ctrl-C)"},
    {"2", "usage error: unknown command or option, missing or bad argument; nothing was sent"},
};
// Commands whose answer is yes or no keep the usual meaning of their kind.
constexpr ExitCodeHelp kAnswerExitCodes[] = {
    {"diff", "0 equal, 1 different, 3 failure"},
    {"detect", "0 found, 1 none found, 3 failure"},
    {"a run over several registers", "0 when all succeeded, 1 when any failed"},
};

QString column(const QString &left, int width)
{
    // Pads the label to width when at least two spaces of gap would remain; a longer label gets
    // exactly two spaces instead. With width 18, "--port P" (8 characters) is padded to 18, while
    // a 16-character label becomes 16 + 2.
    return left.size() + 2 < width ? left.leftJustified(width) : left + QLatin1String("  ");
}

void printHelp(QTextStream &out)
{
    out << "qnctl " << QN_VERSION << " - command-line companion of the VR-71QN import tool\n\n"
        << "usage: qnctl [options] COMMAND [ARGS...] [options]\n\n"
        << "options (before or after the command; --opt=value works too):\n";
    for (const auto &o : kGlobalOptions)
        out << "  " << column(QLatin1String(o.name), 18) << o.help << "\n";
    out << "\ncommands:\n";
    // The registry is sorted, so commands are listed in name order, each with its synopsis and its
    // summary on the next line.
    for (const auto &c : commands()) {
        const QString args = synopsis(c);
        out << "  " << c.name << (args.isEmpty() ? QString() : QLatin1String(" ") + args) << "\n      " << c.summary
            << "\n";
    }
    out << "\nA file name that starts with \"-\" goes after \"--\": qnctl convert -- -in.csv out.csv\n"
        << "\nexit codes (every command):\n";
    for (const auto &e : kExitCodes)
        out << "  " << e.code << "  " << e.meaning << "\n";
    out << "commands with a yes/no answer:\n";
    for (const auto &e : kAnswerExitCodes)
        out << "  " << column(QLatin1String(e.code), 30) << e.meaning << "\n";
}

void printCommandHelp(QTextStream &out, const CommandInfo &c)
{
    out << usageLine(c) << "\n\n" << c.summary << "\n";
    if (!c.args.empty()) {
        out << "\narguments:\n";
        for (const ArgumentInfo &a : c.args)
            out << "  " << column(a.name, 18) << a.help << "\n";
    }
    out << "\noptions:\n";
    for (const OptionInfo &o : c.options) {
        // A flag shows just its name; an option with a value shows its name and value name, and
        // its allowed choices follow the help text.
        out << "  " << column(o.valueName.isEmpty() ? o.name : o.name + QLatin1Char(' ') + o.valueName, 18) << o.help;
        if (!o.choices.isEmpty())
            out << " (" << o.choices.join(QLatin1String(", ")) << ")";
        out << "\n";
    }
    // -h/--help is added here because it is the parser's own flag and is never among the declared
    // options.
    out << "  " << column(QStringLiteral("-h, --help"), 18) << "this help\n";
    if (c.needsPacketFormat2)
        out << "\nNeeds the register's packet format 2 (refused with --protocol 1).\n";
    if (!c.details.isEmpty())
        out << "\n" << c.details << "\n";
    out << "\nThe options of every command (--port, --tcp, --baud, ...) may come before or after the command;\n"
        << "see qnctl --help. A file name that starts with \"-\" goes after \"--\".\n"
        << "exit codes: 0 success, 1 failure (an error printed, a refusal, a stop), 2 usage error\n";
}

int runHelp(Context &ctx, const QStringList &args)
{
    if (args.isEmpty()) {
        printHelp(ctx.out);
        return ExitOk;
    }
    // Only the first argument is looked up; any further ones are ignored.
    const CommandInfo *c = findCommand(args.first());
    if (!c)
        return usageError(ctx, QStringLiteral("help"), QStringLiteral("unknown command %1").arg(args.first()));
    printCommandHelp(ctx.out, *c);
    return ExitOk;
}

// The initializer runs during static initialization, so help is registered before main starts.
const bool kHelpRegistered = registerCommand({
    .name = QStringLiteral("help"),
    .summary = QStringLiteral("this help, or the command's own help"),
    .args = {{QStringLiteral("COMMAND"), QStringLiteral("the command to explain"), true}},
    .run = runHelp,
});

// ---- parsing ------------------------------------------------------------------

// What the parser keeps for one command while the line is parsed.
struct Bound {
    // Points into the vector returned by commands().
    const CommandInfo *info = nullptr;
    // Owned by the top-level CLI::App in run, which is declared before the Bound entries and so
    // outlives them.
    CLI::App *app = nullptr;
    std::vector<std::string> single;                // the value of each declared argument
    std::vector<std::vector<std::string>> repeated; // the values of a repeating one
    std::vector<CLI::Option *> given;               // one per declared argument
    std::vector<CLI::Option *> options;             // one per declared option
    std::vector<std::string> values;                // the value of each option that takes one
};

QString fromStd(const std::string &s)
{
    return QString::fromStdString(s);
}

bool looksLikeOption(const std::string &arg)
{
    // "-x..." counts as an option, but a lone "-" or a dash followed by a digit does not, so
    // negative numbers stay plain arguments. Example: "-in.csv" is an option, "-3" and "-" are
    // not.
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// What the parser could not place; the "--" that ends the options is kept
// there too, and is no extra.
std::vector<std::string> extrasOf(const CLI::App &app)
{
    // remaining(true) also gathers what subcommands left over, so tokens after the command name
    // are included.
    std::vector<std::string> extras = app.remaining(true);
    extras.erase(std::remove(extras.begin(), extras.end(), std::string("--")), extras.end());
    return extras;
}

} // namespace

int run(Context &ctx, const QStringList &arguments)
{
    // A fresh parser is built on each call: global options, then one subcommand per registered
    // command with its arguments and options bound to a Bound entry. Parse problems become usage
    // errors; after a good parse the global options are copied to ctx.opt, the positional values
    // and given options are gathered, and the command's run function is called.
    CLI::App app("command-line companion of the VR-71QN import tool", "qnctl");
    // The command's own checks and messages come from the declarations below;
    // anything the parser does not know is collected and reported here.
    app.set_help_flag("-h,--help");
    // Zero commands is allowed so that --version and --help work alone; the missing-command case
    // is reported after the parse.
    app.require_subcommand(0, 1);
    app.allow_extras();
    app.fallthrough(); // global options after the command name

    GlobalOptions &o = ctx.opt;
    // language, baud and protocol start from ctx.opt, while port, tcp and sniff start empty;
    // ctx.opt is written only after a successful parse, so a usage error leaves it untouched.
    std::string language = o.language.toStdString(), port, tcp, sniff;
    int baud = o.baud, protocol = o.protocol;
    bool quiet = false;
    // A repeated option keeps its last value, e.g. "--baud 9600 --baud 19200" gives 19200.
    const auto last = CLI::MultiOptionPolicy::TakeLast;
    app.add_option("--language", language)->multi_option_policy(last);
    app.add_option("--port", port)->multi_option_policy(last);
    // The range and membership checks turn a bad value into a parse error, reported below as a bad
    // or missing value.
    app.add_option("--baud", baud)->multi_option_policy(last)->check(CLI::Range(1, 10000000));
    app.add_option("--tcp", tcp)->multi_option_policy(last);
    app.add_option("--protocol", protocol)->multi_option_policy(last)->check(CLI::IsMember({1, 2}));
    app.add_option("--sniff", sniff)->multi_option_policy(last);
    app.add_flag("--quiet", quiet);
    // Its count is read only after the extras check, so "--version" with a stray argument is still
    // a usage error.
    CLI::Option *version = app.add_flag("--version");

    // Each Bound sits behind a unique_ptr because CLI11 keeps references into its vectors. The
    // vectors are sized before any add_option and never grow afterwards, and moving the unique_ptr
    // into bound leaves the Bound itself where it is.
    std::vector<std::unique_ptr<Bound>> bound;
    for (const CommandInfo &c : commands()) {
        auto b = std::make_unique<Bound>();
        b->info = &c;
        b->app = app.add_subcommand(c.name.toStdString(), c.summary.toStdString());
        b->single.resize(c.args.size());
        b->repeated.resize(c.args.size());
        b->values.resize(c.options.size());
        for (size_t i = 0; i < c.args.size(); ++i) {
            const ArgumentInfo &a = c.args[i];
            const std::string name = a.name.toStdString();
            CLI::Option *opt =
                a.repeating ? b->app->add_option(name, b->repeated[i]) : b->app->add_option(name, b->single[i]);
            // given[i] records whether argument i appeared; optional arguments are not required,
            // so its count can be zero.
            b->given.push_back(opt->required(!a.optional));
        }
        for (size_t i = 0; i < c.options.size(); ++i) {
            const OptionInfo &declared = c.options[i];
            if (declared.valueName.isEmpty()) {
                // A flag gets no storage: its presence is read from the option's count, and
                // values[i] stays empty.
                b->options.push_back(b->app->add_flag(declared.name.toStdString()));
                continue;
            }
            CLI::Option *opt = b->app->add_option(declared.name.toStdString(), b->values[i])->multi_option_policy(last);
            if (!declared.choices.isEmpty()) {
                std::vector<std::string> choices;
                for (const QString &choice : declared.choices)
                    choices.push_back(choice.toStdString());
                // The choices are checked as exact strings.
                opt->check(CLI::IsMember(choices));
            }
            b->options.push_back(opt);
        }
        bound.push_back(std::move(b));
    }

    // CLI11 takes the arguments last first.
    std::vector<std::string> args;
    for (auto it = arguments.crbegin(); it != arguments.crend(); ++it)
        args.push_back(it->toStdString());

    // Because at most one subcommand is accepted, at most one Bound reports parsed(); nullptr
    // means no command was parsed.
    auto parsedCommand = [&]() -> Bound * {
        for (auto &b : bound)
            if (b->app->parsed())
                return b.get();
        return nullptr;
    };

    try {
        app.parse(args);
    } catch (const CLI::CallForHelp &) {
        // --help after a command name shows that command's help, otherwise the general help; both
        // return ExitOk.
        if (const Bound *b = parsedCommand())
            printCommandHelp(ctx.out, *b->info);
        else
            printHelp(ctx.out);
        return ExitOk;
    } catch (const CLI::ParseError &e) {
        // When the parse failed before any command, name is empty and usageError prints the
        // generic usage line.
        const Bound *b = parsedCommand();
        const QString name = b ? b->info->name : QString();
        // An unknown option explains a missing argument better: "-in.csv"
        // taken for an option leaves the command one file short.
        for (const std::string &extra : extrasOf(app))
            if (looksLikeOption(extra))
                return usageError(ctx, name, QStringLiteral("unknown option %1").arg(fromStd(extra)));
        // A message of the form "--opt: text" is rewritten, e.g. "--baud: X" becomes "bad or
        // missing value for --baud (X)"; other messages pass through unchanged.
        QString message = fromStd(e.what());
        const qsizetype colon = message.indexOf(QLatin1String(": "));
        if (message.startsWith(QLatin1String("--")) && colon > 0)
            message =
                QStringLiteral("bad or missing value for %1 (%2)").arg(message.left(colon), message.mid(colon + 2));
        return usageError(ctx, name, message);
    }

    Bound *command = parsedCommand();
    // Tokens the parser could not place remain even after a successful parse. They are checked in
    // order: anything option-like first, then an unknown command when none parsed, then a stray
    // argument.
    const std::vector<std::string> extras = extrasOf(app);
    if (!extras.empty()) {
        const QString first = fromStd(extras.front());
        const QString name = command ? command->info->name : QString();
        for (const std::string &extra : extras)
            if (looksLikeOption(extra))
                return usageError(ctx, name, QStringLiteral("unknown option %1").arg(fromStd(extra)));
        if (!command)
            return usageError(ctx, QString(), QStringLiteral("unknown command %1").arg(first));
        if (command->info->args.empty())
            return usageError(ctx, name, QStringLiteral("no arguments expected"));
        return usageError(ctx, name, QStringLiteral("unexpected argument %1").arg(first));
    }
    if (version->count() > 0) {
        ctx.out << "qnctl " << QN_VERSION << "\n";
        return ExitOk;
    }
    // Reached when neither --version nor --help was given.
    if (!command)
        return usageError(ctx, QString(), QStringLiteral("no command given"));

    // port, tcp and sniff are always overwritten, with empty strings when they were not given.
    o.language = fromStd(language);
    o.port = fromStd(port);
    o.tcp = fromStd(tcp);
    o.sniff = fromStd(sniff);
    o.baud = baud;
    o.protocol = protocol;
    o.quiet = quiet;

    const CommandInfo &c = *command->info;
    QStringList positional;
    // Values follow the declaration order of the arguments, skipping those not given; a repeating
    // argument contributes all its values in the order they appeared.
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (command->given[i]->count() == 0)
            continue;
        if (c.args[i].repeating)
            for (const std::string &s : command->repeated[i])
                positional << fromStd(s);
        else
            positional << fromStd(command->single[i]);
    }
    // Cleared first so options from an earlier call with the same Context do not carry over; each
    // given option is stored under its declared name, and a flag gets an empty value.
    ctx.options.clear();
    for (size_t i = 0; i < c.options.size(); ++i)
        if (command->options[i]->count() > 0)
            ctx.options.insert(c.options[i].name, fromStd(command->values[i]));

    // Checked after the global options are applied, so a --protocol 1 anywhere on the line refuses
    // the command before it runs; without --protocol, the value already in ctx.opt decides.
    if (c.needsPacketFormat2 && o.protocol != 2)
        return usageError(ctx, c.name,
                          QStringLiteral("%1 needs the register's packet format 2: format 1 answers carry no result "
                                         "field for the articles (leave out --protocol 1)")
                              .arg(c.name));
    // The command's result becomes the exit code.
    return c.run(ctx, positional);
}

} // namespace qnctl

int main(int argc, char **argv)
{
    // app.arguments() below needs the QCoreApplication to exist.
    QCoreApplication app(argc, argv);
    qnctl::signals::install();
    QTextStream out(stdout);
    QTextStream err(stderr);
    qnctl::Context ctx{{}, out, err, {}};
    QStringList args = app.arguments();
    // Drops the program name so run sees only the user's arguments.
    args.removeFirst();
    const int rc = qnctl::run(ctx, args);
    // The QTextStreams buffer, so both are flushed before returning the exit code.
    out.flush();
    err.flush();
    return rc;
}
