// qnctl info and raw as a user runs them: both programs as child processes,
// the virtual register on a pseudo-terminal.
#include "support/ChildProcesses.h"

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

TEST(QnctlInfo, PrintsTheEighteenIdentificationFields)
{
    for (const char *protocol : {"2", "1"}) {
        Register reg({QStringLiteral("--protocol"), QLatin1String(protocol)});
        ASSERT_FALSE(reg.path().isEmpty());
        const Outcome r = runQnctl({"--port", reg.path(), "--protocol", QLatin1String(protocol), "info"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 18) << r.out.toStdString();
        EXPECT_EQ(lines.first(), "shDTP: ECR");
        EXPECT_EQ(lines.at(9), "shBLV: 1.02");
        EXPECT_EQ(lines.at(10), "DeviceName: VR-71QN");
        EXPECT_EQ(lines.last(), "FiscalMemoryNumber: 58000123") << protocol;
    }
}

TEST(QnctlInfo, ConnectionFailuresExplainThemselves)
{
    struct Case {
        QStringList args;
        int exitCode;
        QString errStart;
    } cases[] = {
        {{"--port", "/dev/qn-no-such-port", "info"}, 1, "error -1: "},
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
    // A missing device gets a plain-words reason on the next line.
    const Outcome r = runQnctl({"--port", "/dev/qn-no-such-port", "info"});
    EXPECT_EQ(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("/dev/qn-no-such-port: ")) << r.err.toStdString();
}

TEST(QnctlInfo, WrongPacketFormatFailsTheIdentification)
{
    Register reg; // format 2
    const Outcome r = runQnctl({"--port", reg.path(), "--protocol", "1", "info"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("error -3: Open error")) << r.err.toStdString();
}

TEST(QnctlRaw, SendsOneCommandAndPrintsTheAnswer)
{
    Register reg;
    // Program an article, then read it back with the bracketed TAB symbol.
    Outcome r =
        runQnctl({"--port", reg.path(), "raw", "107",
                  "P[TAB]17[TAB]1[TAB]2[TAB]0[TAB]1.50[TAB]0[TAB]0[TAB]0[TAB]0[TAB]Milk[TAB]123[TAB][TAB][TAB][TAB]"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.startsWith("0\t")) << r.out.toStdString();

    r = runQnctl({"--port", reg.path(), "raw", "107", "R[tab]17[TAB]"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("0\t17\t")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\tMilk\t")) << r.out.toStdString();

    // The register refuses: the answer is printed, the code reported.
    r = runQnctl({"--port", reg.path(), "raw", "107", "R[TAB]18[TAB]"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "-111004\t\n");
    EXPECT_EQ(r.err, "error -111004: Registration mode error: PLU code was not found\n");

    r = runQnctl({"--port", reg.path(), "raw", "seventy"});
    EXPECT_EQ(r.exitCode, 2);
    r = runQnctl({"--port", reg.path(), "raw"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST(QnctlRaw, SniffWritesTheTrafficLog)
{
    Register reg;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("traffic.txt"));
    const Outcome r = runQnctl({"--port", reg.path(), "--sniff", log, "raw", "74"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("[Command = 90]")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Command = 74]"));
    EXPECT_TRUE(text.contains("01 30 30 32 3A ")) << "the hex row of the empty status command";
}
