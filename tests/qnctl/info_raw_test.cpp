// qnctl info and raw as a user runs them: both programs as child processes,
// the virtual register on a pseudo-terminal.
#include "support/ChildProcesses.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using qntest::Outcome;
using qntest::runQnctl;
using Register = qntest::RegisterProcess;

} // namespace

// For each packet format the register child is started with the same --protocol as qnctl. info
// must print exactly eighteen "name: value" lines, and four of them are checked by position.
TEST(QnctlInfo, PrintsTheEighteenIdentificationFields)
{
    for (const char *protocol : {"2", "1"}) {
        Register reg({QStringLiteral("--protocol"), QLatin1String(protocol)});
        // An empty path means the register process could not be started, so the test stops there.
        ASSERT_FALSE(reg.path().isEmpty());
        const Outcome r = runQnctl({"--port", reg.path(), "--protocol", QLatin1String(protocol), "info"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 18) << r.out.toStdString();
        EXPECT_EQ(lines.first(), "shDTP: ECR");
        EXPECT_EQ(lines.at(9), "shBLV: 1.02");
        EXPECT_EQ(lines.at(10), "DeviceName: VR-71QN");
        // The protocol is printed on failure, so a mismatch can be traced to one packet format.
        EXPECT_EQ(lines.last(), "FiscalMemoryNumber: 58000123") << protocol;
    }
}

// A device that cannot be opened gives exit code 1 and "error -16" with the path. A bad language,
// a missing connection, a malformed TCP address or an extra argument gives exit code 2. In every
// case stdout stays empty.
TEST(QnctlInfo, ConnectionFailuresExplainThemselves)
{
    struct Case {
        QStringList args;
        int exitCode;
        QString errStart;
    } cases[] = {
        {{"--port", "/dev/qn-no-such-port", "info"}, 1, "error -16: /dev/qn-no-such-port: "},
        {{"--language", "Klingon", "--port", "/dev/null", "info"}, 2, "qnctl: unknown language"},
        {{"info"}, 2, "qnctl: --port or --tcp is required"},
        {{"--tcp", "localhost", "info"}, 2, "qnctl: --tcp needs HOST:PORT"},
        {{"--port", "/dev/null", "info", "extra"}, 2, "qnctl: no arguments expected"},
    };
    for (const Case &c : cases) {
        const Outcome r = runQnctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(c.errStart)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // A missing device: one line with its own code and a plain-words reason,
    // no generic "General error" line before it.
    const Outcome r = runQnctl({"--port", "/dev/qn-no-such-port", "info"});
    // The missing device is reported on exactly one stderr line.
    EXPECT_EQ(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("/dev/qn-no-such-port: ")) << r.err.toStdString();
}

// Port and other options are accepted after the command, also in the "--port=PATH" form and mixed
// with options before it.
TEST(QnctlInfo, OptionsMayFollowTheCommand)
{
    Register reg;
    ASSERT_FALSE(reg.path().isEmpty());
    for (const QStringList &args :
         {QStringList{"info", "--port", reg.path()}, QStringList{"info", "--port=" + reg.path()},
          QStringList{"--baud", "9600", "info", "--port", reg.path(), "--quiet"}}) {
        const Outcome r = runQnctl(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("SerialNumber: ")) << r.out.toStdString();
    }
}

TEST(QnctlInfo, RefusedIdentificationIsAFailure)
{
    QTemporaryDir dir;
    for (const QStringList &command : {QStringList{"info"}, QStringList{"read-items", dir.filePath("out.csv")}}) {
        // The first command-90 query passes, the second one (serial number
        // and fiscal memory number) is refused.
        Register reg({"--fault", "cmd=90,skip=1,times=1,code=-100002"});
        // A new register is started for each command, so the fault's skip count starts fresh, and
        // only the second command-90 query of each run is refused.
        ASSERT_FALSE(reg.path().isEmpty());
        const Outcome r = runQnctl(QStringList{"--port", reg.path()} + command);
        EXPECT_EQ(r.exitCode, 1) << command.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("error -100002: ")) << "the refusal's own code\n" << r.err.toStdString();
        // On a refused identification no identification field is printed.
        EXPECT_FALSE(r.out.contains("SerialNumber")) << r.out.toStdString();
    }
    // read-items gave up before creating its output file.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.csv")));
}

TEST(QnctlInfo, OverTcpOnAnIpv4OrIpv6Address)
{
    // The register listens on port 0 of each loopback address, and path() reports the address it
    // got. An IPv6 register that cannot start skips the test instead of failing it.
    for (const char *listen : {"127.0.0.1:0", "[::1]:0"}) {
        SCOPED_TRACE(listen);
        Register reg({"--tcp", QLatin1String(listen)});
        if (reg.path().isEmpty() && QLatin1String(listen).startsWith(u'['))
            GTEST_SKIP() << "no IPv6 on the loopback interface";
        ASSERT_FALSE(reg.path().isEmpty());
        // A bracketed address is reported exactly when the listening address was an IPv6 one.
        EXPECT_EQ(reg.path().startsWith(u'['), QLatin1String(listen).startsWith(u'[')) << reg.path().toStdString();
        const Outcome r = runQnctl({"--tcp", reg.path(), "info"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("DeviceName: VR-71QN")) << r.out.toStdString();
    }
}

TEST(QnctlInfo, WrongPacketFormatFailsTheIdentification)
{
    Register reg; // format 2
    // qnctl asks for packet format 1 from a register that uses format 2.
    const Outcome r = runQnctl({"--port", reg.path(), "--protocol", "1", "info"});
    EXPECT_EQ(r.exitCode, 1);
    // The mismatch shows up as error -3 at open time, before any identification field is printed.
    EXPECT_TRUE(r.err.startsWith("error -3: Open error")) << r.err.toStdString();
}

TEST(QnctlRaw, SendsOneCommandAndPrintsTheAnswer)
{
    Register reg;
    // Program an article, then read it back with the bracketed TAB symbol.
    Outcome r =
        runQnctl({"--port", reg.path(), "raw", "107",
                  "P[TAB]17[TAB]1[TAB]2[TAB]0[TAB]1.50[TAB]0[TAB]0[TAB]0[TAB]0[TAB]Milk[TAB]123[TAB][TAB][TAB][TAB]"});
    // raw prints the register's answer on stdout, and a result field of 0 starts the answer.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.startsWith("0\t")) << r.out.toStdString();

    // Reading article 17 back also tests that the TAB symbol is accepted in lower case.
    r = runQnctl({"--port", reg.path(), "raw", "107", "R[tab]17[TAB]"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("0\t17\t")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\tMilk\t")) << r.out.toStdString();

    // The register refuses: the answer is printed, the code reported.
    r = runQnctl({"--port", reg.path(), "raw", "107", "R[TAB]18[TAB]"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "-111004\t\n");
    EXPECT_EQ(r.err, "error -111004: Registration mode error: PLU code was not found\n");

    // A non-numeric command number and a missing command are both usage errors with exit code 2.
    r = runQnctl({"--port", reg.path(), "raw", "seventy"});
    EXPECT_EQ(r.exitCode, 2);
    r = runQnctl({"--port", reg.path(), "raw"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST(QnctlRaw, BytesWrittenInBracketsReachTheRegisterAsWritten)
{
    Register reg;
    ASSERT_FALSE(reg.path().isEmpty());
    const QStringList port{"--port", reg.path()};
    // written: the value in the bracket notation; stored: what the register
    // holds, read back in its letters (1251 with Đ at DA and š at FE).
    const struct {
        const char *written;
        const char16_t *stored;
    } cases[] = {
        {"[1BJ80]", u"\x1BJ\u0402"},
        {"[1B!C0]x", u"\x1B!\u0410x"},
        {"[1BJDA]", u"\x1BJ\u0110"},
        {"a[1B$88FE]", u"a\x1B$\u20AC\u0161"},
    };
    // Each value is written with raw command 255, so the bracket notation is the only translation
    // on the way in. var-read then shows what the register holds, converted from the register's
    // code page.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        Outcome r =
            runQnctl(port + QStringList{"raw", "255", "HeaderLine[TAB]1[TAB]" + QLatin1String(c.written) + "[TAB]"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = runQnctl(port + QStringList{"var-read", "HeaderLine", "1"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf16(c.stored) + "\n");
    }
}

TEST(QnctlRaw, SniffWritesTheTrafficLogUnderTheNameGiven)
{
    Register reg;
    QTemporaryDir dir;
    // The log must be written under each name exactly as given, with or without an extension.
    for (const char *name : {"traffic.txt", "traffic.log", "traffic"}) {
        SCOPED_TRACE(name);
        const QString log = dir.filePath(QLatin1String(name));
        const Outcome r = runQnctl({"--port", reg.path(), "--sniff", log, "raw", "74"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Both command 90 and command 74 appear in the log, so it records all the traffic of the
        // run and not just the command that was asked for.
        EXPECT_TRUE(text.contains("[Command = 90]")) << text.toStdString();
        EXPECT_TRUE(text.contains("[Command = 74]"));
        EXPECT_TRUE(text.contains("01 30 30 32 3A ")) << "the hex row of the empty status command";
    }
    // Each name produced exactly one file, and nothing else was added to the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"traffic", "traffic.log", "traffic.txt"}))
        << "no other file, no \".txt\" added";
    // A log in a missing folder is refused with exit code 2 and the given message.
    const Outcome missing =
        runQnctl({"--port", reg.path(), "--sniff", dir.filePath("no/such/folder/log"), "raw", "74"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("cannot write the traffic log")) << missing.err.toStdString();
}
