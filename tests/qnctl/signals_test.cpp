// Ctrl-C and SIGTERM end any qnctl command quickly, even while the register
// keeps the line busy, by qnctl's partial-result rules.
#include "support/ChildProcesses.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

namespace {

struct SignalCase {
    const char *name;
    int signal;
    const char *fault; // qnsim's fault rule that holds the command up
    QStringList args;  // after --port; TARGET: the target file, DATA/NAME: a file of tests/data/app
    const char *stderrHas;
};

// Keeps the test names readable and the same from build to build.
void PrintTo(const SignalCase &c, std::ostream *os)
{
    *os << c.name << ": " << c.args.join(' ').toStdString() << " under " << c.fault;
}

class QnctlSignals : public ::testing::TestWithParam<SignalCase> {};

} // namespace

TEST_P(QnctlSignals, EndWithinTwoSecondsAndLeaveTheTargetAlone)
{
    const SignalCase &c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.csv"));
    qntest::writeFile(target, "keep");
    qntest::RegisterProcess reg({"--items", qntest::appData("new_utf8_exported.csv"), "--fault", c.fault});
    ASSERT_FALSE(reg.path().isEmpty());

    QStringList args{"--quiet", "--port", reg.path()};
    for (const QString &a : c.args)
        args << (a == QLatin1String("TARGET")           ? target
                 : a.startsWith(QLatin1String("DATA/")) ? qntest::appData(qPrintable(a.mid(5)))
                                                        : a);
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(QN_QNCTL_PATH), args);
    ASSERT_TRUE(p.waitForStarted(10000));
    // Long enough to be inside the held-up command (SYN without end: the
    // command's own deadline is 60 s).
    QThread::msleep(1500);
    ASSERT_EQ(p.state(), QProcess::Running) << "the command is held up";

    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(p.processId()), c.signal);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "the first signal stops the command, it does not kill qnctl";
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QLatin1String(c.stderrHas))) << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1String("error "))) << "a stop is not reported as a register error\n"
                                                        << err.toStdString();
    EXPECT_EQ(qntest::readAll(target, "<missing>"), "keep");
}

INSTANTIATE_TEST_SUITE_P(
    HeldUp, QnctlSignals,
    ::testing::Values(
        SignalCase{"InfoInt", SIGINT, "busy=50", {"info"}, "Stopped."},
        SignalCase{"InfoTerm", SIGTERM, "busy=50", {"info"}, "Stopped."},
        SignalCase{"RawTerm", SIGTERM, "cmd=74,busy=50", {"raw", "74"}, "Stopped."},
        SignalCase{"ReadItemsInt",
                   SIGINT,
                   "cmd=107,sub=R,skip=1,busy=50",
                   {"read-items", "TARGET"},
                   "Stopped after 1 of 3 rows."},
        SignalCase{
            "ReadItemsTerm", SIGTERM, "cmd=107,sub=R,busy=50", {"read-items", "TARGET"}, "Stopped after 0 of 3 rows."},
        SignalCase{"WriteItemsInt", SIGINT, "cmd=107,sub=P,busy=50", {"write-items", "DATA/new_utf8.csv"}, "Stopped"},
        SignalCase{"VarReadInt", SIGINT, "cmd=255,busy=50", {"var-read", "HeaderLine", "0"}, "Stopped."},
        SignalCase{"DeleteLogoInt", SIGINT, "cmd=202,busy=50", {"delete-logo"}, "Stopped."}),
    [](const ::testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });
