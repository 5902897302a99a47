// qnctl's command line as a user types it: help for every command, options
// before and after the command, "--" before a file name that starts with "-",
// the exit-code table, and the refusals that come before anything is sent.
#include "support/ChildProcesses.h"
#include "support/PseudoTerminal.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using qntest::Outcome;
using qntest::runQnctl;

// Every command qnctl has; each must answer --help, -h and "help CMD".
const char *const kCommands[] = {"convert",   "delete-items", "delete-logo", "describe",   "error-text",
                                 "info",      "load-logo",    "ports",       "raw",        "read-items",
                                 "save-logo", "var-read",     "var-write",   "write-items"};

// The bytes waiting on the test's side of a pseudo-terminal.
QByteArray pending(const qntest::PseudoTerminal &pty)
{
    // The master is switched to non-blocking, so read returns -1 at once when no byte is waiting,
    // instead of blocking the test forever.
    const int flags = ::fcntl(pty.master(), F_GETFL);
    ::fcntl(pty.master(), F_SETFL, flags | O_NONBLOCK);
    QByteArray bytes;
    char buf[256];
    ssize_t n;
    // The loop ends on the first read that yields no data, whether that is end of file or no more
    // bytes right now. The result is whatever was buffered at that moment.
    while ((n = ::read(pty.master(), buf, sizeof buf)) > 0)
        bytes.append(buf, int(n));
    return bytes;
}

// dir is used as qnctl's working folder, so any file or Settings folder a command creates shows up
// there.
class QnctlCommandLine : public ::testing::Test {
protected:
    QString file(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(QnctlCommandLine, EveryCommandAnswersHelpWithItsOwnUsage)
{
    for (const char *name : kCommands) {
        SCOPED_TRACE(name);
        const QString command = QLatin1String(name);
        // "help CMD" gives the reference text that every other way of asking for help must
        // reproduce exactly.
        const Outcome help = runQnctl({"help", command}, dir.path());
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        // The usage line starts with the command's own name, so each command gets its own text,
        // not the general help.
        EXPECT_TRUE(help.out.startsWith("usage: qnctl [options] " + command)) << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
        // The same text however it is asked for, with or without other options,
        // and even where the command takes a file name: nothing is run.
        for (const QStringList &args : {QStringList{command, "--help"}, QStringList{command, "-h"},
                                        QStringList{"--port", file("no-port"), command, "--help"},
                                        QStringList{command, "x", "y", "--help"}, QStringList{"--help", command}}) {
            // Help wins over everything else. The nonexistent port file, the extra arguments and
            // the position of --help are all ignored, and exit code 0 shows nothing was run or
            // rejected.
            const Outcome r = runQnctl(args, dir.path());
            EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
            EXPECT_EQ(r.out, help.out) << args.join(' ').toStdString();
        }
    }
    // An empty working folder proves that no help request opened a port, wrote a file or created
    // settings.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList())
        << "no command ran: no file, no Settings folder";
}

TEST_F(QnctlCommandLine, HelpShowsTheExitCodeTable)
{
    // The three general forms must print the whole exit-code table, including the special meanings
    // for diff, detect and batch runs.
    for (const QStringList &args : {QStringList{"--help"}, QStringList{"help"}, QStringList{"-h"}}) {
        const Outcome r = runQnctl(args);
        EXPECT_EQ(r.exitCode, 0);
        for (const char *line :
             {"  0  success", "  1  failure", "  2  usage error", "diff", "0 equal, 1 different, 3 failure", "detect",
              "0 found, 1 none found, 3 failure", "0 when all succeeded, 1 when any failed"})
            EXPECT_TRUE(r.out.contains(QLatin1String(line))) << line << "\n" << r.out.toStdString();
        // Every command appears indented by two spaces in the command list of the general help.
        for (const char *name : kCommands)
            EXPECT_TRUE(r.out.contains(QStringLiteral("  ") + QLatin1String(name))) << name;
    }
}

// Each case must give exit code 2, the given text on stderr and nothing on stdout. Options are
// rejected on either side of the command, and so are malformed numbers and malformed TCP
// addresses.
TEST_F(QnctlCommandLine, UsageErrorsExitWithTwo)
{
    const struct {
        QStringList args;
        const char *err;
    } cases[] = {
        {{}, "qnctl: no command given"},
        {{"no-such-command"}, "qnctl: unknown command no-such-command"},
        {{"help", "no-such-command"}, "qnctl: unknown command no-such-command"},
        {{"--bogus", "info"}, "qnctl: unknown option --bogus"},
        {{"info", "--bogus"}, "qnctl: unknown option --bogus"},
        {{"convert", "--new", "a.csv", "b.csv"}, "qnctl: unknown option --new"},
        {{"--port", "/dev/null", "info", "extra"}, "qnctl: no arguments expected"},
        {{"convert", "a.csv", "b.csv", "c.csv"},
         "usage: qnctl [options] convert [--old] [--encoding CP] IN.csv OUT.csv"},
        {{"convert", "a.csv"}, "OUT.csv"},
        {{"--protocol", "3", "info"}, "--protocol"},
        {{"--protocol=0", "info"}, "--protocol"},
        {{"--baud", "fast", "info"}, "--baud"},
        {{"--baud=-5", "info"}, "--baud"},
        {{"info", "--port"}, "--port"},
        // A file name that starts with "-" needs "--" before it.
        {{"convert", "-in.csv", "out.csv"}, "qnctl: unknown option -in.csv"},
        {{"--tcp", "::1:4000", "info"}, "qnctl: --tcp needs HOST:PORT or [IPv6 address]:PORT"},
        {{"--tcp", "[::1]", "info"}, "qnctl: --tcp needs HOST:PORT"},
        {{"--tcp", "[::1]4000", "info"}, "qnctl: --tcp needs HOST:PORT"},
        {{"--tcp", "localhost:0", "info"}, "qnctl: --tcp needs HOST:PORT"},
        {{"--tcp", ":4000", "info"}, "qnctl: --tcp needs HOST:PORT"},
    };
    // The working folder is passed so that a case does not depend on where the test itself runs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome r = runQnctl(c.args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

TEST_F(QnctlCommandLine, OptionsGoBeforeOrAfterTheCommandAndFileNamesAfterDoubleDash)
{
    // The input is named "-in.csv", so without "--" it would be taken for an option, as the
    // usage-error case above shows.
    ASSERT_TRUE(QFile::copy(qntest::appData("new_utf8.csv"), file("-in.csv")));
    const QByteArray expected = qntest::readAll(qntest::appData("new_utf8_exported.csv"));
    const QStringList lines[] = {
        {"convert", "--", "-in.csv", "-out.csv"},
        {"--quiet", "convert", "--", "-in.csv", "-out.csv"},
        {"convert", "--quiet", "--", "-in.csv", "-out.csv"},
        {"convert", "--language=English", "--", "-in.csv", "-out.csv"},
        {"convert", "--quiet", "--language", "English", "--", "-in.csv", "-out.csv"},
    };
    for (const QStringList &args : lines) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        // The output is removed first, so each line's run is judged on its own file and not on the
        // previous run's result.
        QFile::remove(file("-out.csv"));
        const Outcome r = runQnctl(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The conversion must match the stored exported sample byte for byte, wherever the options
        // stand.
        EXPECT_EQ(qntest::readAll(file("-out.csv")), expected);
    }
    // The layout flag anywhere after the command.
    const QString old = qntest::appData("old_1251.csv");
    // --old before the file names and --old after them must give the same conversion.
    for (const QStringList &args :
         {QStringList{"convert", "--old", old, file("a.csv")}, QStringList{"convert", old, file("b.csv"), "--old"}}) {
        const Outcome r = runQnctl(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
    }
    EXPECT_EQ(qntest::readAll(file("a.csv")), qntest::readAll(file("b.csv")));
    // The non-empty check keeps two failed, empty outputs from passing as equal.
    EXPECT_FALSE(qntest::readAll(file("a.csv")).isEmpty());
}

TEST_F(QnctlCommandLine, RefusalsComeBeforeAnythingIsSent)
{
    // Nobody answers on this line: whatever qnctl sent stays readable here.
    qntest::PseudoTerminal pty(true);
    ASSERT_TRUE(pty.ok());
    const QString port = pty.slavePath();
    // A valid input file, so write-items is refused for the packet format alone and not for a
    // missing file.
    qntest::writeFile(file("in.csv"), qntest::readAll(qntest::appData("new_utf8.csv")));
    const struct {
        QStringList args;
        int exitCode;
        const char *err;
    } cases[] = {
        // Article answers of packet format 1 carry no result field.
        {{"--protocol", "1", "read-items", file("out.csv")}, 2, "read-items needs the register's packet format 2"},
        {{"write-items", file("in.csv"), "--protocol=1"}, 2, "write-items needs the register's packet format 2"},
        {{"--protocol", "1", "delete-items", "--yes"}, 2, "delete-items needs the register's packet format 2"},
        // An unclosed bracket: where it is.
        {{"raw", "107", "R[TAB]17[TAB"}, 2, "TEXT has a \"[\" without its \"]\" at character 9: [TAB"},
        {{"raw", "107", "["}, 2, "at character 1"},
        {{"var-read", "Header[Line"}, 2, "NAME has a \"[\" without its \"]\" at character 7"},
        {{"var-write", "Header[Line", "0", "x"}, 2, "NAME has a \"[\" without its \"]\" at character 7"},
        // Values the register cannot hold.
        {{"var-write", "HeaderLine", "0", "Mleko\t12"}, 1, "character 6 (U+0009) is a control character"},
        {{"var-write", "HeaderLine", "0", "Line\nbreak"}, 1, "character 5 (U+000A) is a control character"},
        {{"var-write", "HeaderLine", "0", "esc\x1b[1m"}, 1, "character 4 (U+001B) is a control character"},
        {{"var-write", "HeaderLine", "0", "Café"}, 1, "character 4 (U+00E9) \"é\" is not in the register's code page"},
        {{"var-write", "HeaderLine", "0", "Объект"}, 1, "character 3 (U+044A) \"ъ\" is not in the register's"},
        {{"var-write", "HeaderLine", "0", "Smörgås 😀"}, 1, "character 3 (U+00F6)"},
        {{"var-write", "HeaderLine", "0", "ok 😀"}, 1, "character 4 (U+1F600) \"😀\" is not in the register's"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // Every case runs on the pseudo-terminal, so a refused case would have a real line to
        // write to.
        const Outcome r = runQnctl(QStringList{"--port", port} + c.args, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
        // The "nothing was sent" wording is required only when the exit code is not 2.
        EXPECT_TRUE(r.err.contains(QLatin1String("nothing was sent")) || c.exitCode == 2) << r.err.toStdString();
        EXPECT_EQ(pending(pty), QByteArray()) << "nothing reached the line";
    }
    // The refused read-items created no output file.
    EXPECT_FALSE(QFile::exists(file("out.csv")));
}
