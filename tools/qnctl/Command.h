// qnctl sub-command registry and the options every sub-command shares.
//
// A sub-command declares its arguments and options; the parser in main.cpp
// checks a command line against the declaration (counts, unknown options,
// values), prints the command's help and usage from it, and hands the command
// its positional arguments in order and its options by name.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace qnctl {

// One table for every command: 0 success; 1 failure (anything printed as an
// error, a refusal, a stop); 2 usage error. Commands with a yes/no answer say
// in their help how they use 1 and 3.
enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2, ExitAnswerFailure = 3 };

// Options that may be given before or after the command name.
struct GlobalOptions {
    QString language = QStringLiteral("English"); // error text language
    QString port;                                 // "3", "COM 3", or a device path such as /dev/pts/7
    int baud = 115200;
    QString tcp;        // HOST:PORT or [IPv6 address]:PORT; when set, TCP is used instead of the serial port
    int protocol = 2;   // packet format 1 or 2
    QString sniff;      // sniffer log file, empty: no sniffing
    bool quiet = false; // no progress bar
};

struct Context {
    GlobalOptions opt;
    QTextStream &out; // stdout
    QTextStream &err; // stderr
    // The command's own options that were given: "--old" -> "" for a flag,
    // "--encoding" -> "1250" for an option with a value.
    QMap<QString, QString> options;

    bool flag(const QString &name) const { return options.contains(name); }
    QString value(const QString &name, const QString &fallback = QString()) const
    {
        return options.value(name, fallback);
    }
};

// A positional argument, e.g. {"IN.csv", "the file to import"}.
struct ArgumentInfo {
    QString name;
    QString help{};
    bool optional = false;
    bool repeating = false; // takes every further argument too
};

// A command's own option. valueName empty: a flag ("--yes"); otherwise the
// option takes a value ("--encoding CP", "--encoding=CP").
struct OptionInfo {
    QString name; // with its dashes: "--old"
    QString valueName{};
    QString help{};
    QStringList choices{}; // when given, any other value is a usage error
};

// args: the positional arguments, already checked against CommandInfo::args.
using CommandFn = std::function<int(Context &, const QStringList &args)>;

struct CommandInfo {
    QString name;
    QString summary; // one line of help
    std::vector<ArgumentInfo> args{};
    std::vector<OptionInfo> options{};
    CommandFn run{};
    QString details{}; // further paragraphs of the command's own help, may be empty
    // Commands whose answers need the result field of packet format 2: with
    // --protocol 1 they are refused before anything is sent.
    bool needsPacketFormat2 = false;
};

// Registers a sub-command; called from a static initialiser in each cmd_*.cpp.
bool registerCommand(CommandInfo info);
const std::vector<CommandInfo> &commands();

// "[--old] IN.csv OUT.csv": the command's synopsis built from its declaration.
QString synopsis(const CommandInfo &command);

// Prints "qnctl: MESSAGE" and "usage: ..." for the command to err and returns ExitUsage.
int usageError(Context &ctx, const QString &command, const QString &message);

// Text in the bracket notation ([TAB], [1B!80]) with a "[" that has no "]":
// says where it is (a usage error, nothing is sent) and returns ExitUsage;
// ExitOk when every bracket is closed. what names the argument ("TEXT").
int refuseUnclosedBracket(Context &ctx, const QString &command, const QString &what, const QString &text);

// Prints "error CODE: MESSAGE" to err and returns ExitFailure.
int reportError(Context &ctx, int code, const QString &message);

// Register data printed on stdout (an answer, a variable's value): exact into a
// pipe or file; on a terminal control characters other than TAB are escaped, so
// that bytes from the line cannot drive the terminal.
QString dataForStdout(const QString &text);

// Parses a whole command line (without the program name) and runs the command.
int run(Context &ctx, const QStringList &args);

} // namespace qnctl

#define QNCTL_CONCAT2(a, b) a##b
#define QNCTL_CONCAT(a, b) QNCTL_CONCAT2(a, b)
// QNCTL_COMMAND({.name = ..., .summary = ..., .args = {...}, .options = {...}, .run = fn});
#define QNCTL_COMMAND(...)                                                                                             \
    static const bool QNCTL_CONCAT(qnctl_registered_, __LINE__) = ::qnctl::registerCommand(__VA_ARGS__)
