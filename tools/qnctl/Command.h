// qnctl sub-command registry and the options every sub-command shares.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace qnctl {

enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// Options given before the sub-command name.
struct GlobalOptions {
    QString language = QStringLiteral("English"); // error text language
    QString port;                                 // "3", "COM 3", or a device path such as /dev/pts/7
    int baud = 115200;
    QString tcp;        // HOST:PORT; when set, TCP is used instead of the serial port
    int protocol = 2;   // packet format 1 or 2
    QString sniff;      // sniffer log file, empty: no sniffing
    bool quiet = false; // no progress bar
};

struct Context {
    GlobalOptions opt;
    QTextStream &out; // stdout
    QTextStream &err; // stderr
};

using CommandFn = std::function<int(Context &, const QStringList &args)>;

struct CommandInfo {
    QString name;
    QString usage;   // argument synopsis, e.g. "[--old] IN.csv OUT.csv"
    QString summary; // one line of help
    CommandFn run;
};

// Registers a sub-command; called from a static initialiser in each cmd_*.cpp.
bool registerCommand(CommandInfo info);
const std::vector<CommandInfo> &commands();

// Prints "usage: ..." for the command to err and returns ExitUsage.
int usageError(Context &ctx, const QString &command, const QString &message);

// Prints "error CODE: MESSAGE" to err and returns ExitFailure.
int reportError(Context &ctx, int code, const QString &message);

} // namespace qnctl

#define QNCTL_CONCAT2(a, b) a##b
#define QNCTL_CONCAT(a, b) QNCTL_CONCAT2(a, b)
// QNCTL_COMMAND({"name", "usage", "summary", fn});
#define QNCTL_COMMAND(...)                                                                                             \
    static const bool QNCTL_CONCAT(qnctl_registered_, __LINE__) = ::qnctl::registerCommand(__VA_ARGS__)
