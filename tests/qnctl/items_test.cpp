// qnctl read-items, write-items, delete-items and convert as a user runs them:
// the programs as child processes, the virtual register on a pseudo-terminal.
#include "support/ChildProcesses.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using qntest::appData;
using qntest::writeFile;

QByteArray readAll(const QString &path)
{
    return qntest::readAll(path, "<missing>");
}

using qntest::Outcome;
using qntest::runQnctl;
using Register = qntest::RegisterProcess;

class QnctlItems : public ::testing::Test {
protected:
    QString file(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(QnctlItems, ConvertWritesTheExportLayout)
{
    const Outcome r = runQnctl({"convert", appData("new_utf8.csv"), file("out.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file("out.csv")), readAll(appData("new_utf8_exported.csv")));
    EXPECT_EQ(r.err, "Successful export to: " + file("out.csv") + "\n");

    const Outcome old = runQnctl({"convert", "--old", appData("old_1251.csv"), file("old.csv")});
    EXPECT_EQ(old.exitCode, 0) << old.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(readAll(file("old.csv"))).contains(u"\"14\";\"Ђак\";\"2\";"_qs));
}

TEST_F(QnctlItems, ConvertFailuresAndUsage)
{
    writeFile(file("keep.csv"), "keep");
    writeFile(file("bad.csv"), "h\n1;a\n0;b\n");
    struct {
        QStringList args;
        int exitCode;
        const char *stderrHas;
    } const cases[] = {
        {{"convert", file("none.csv"), file("keep.csv")}, 1, "File does not exist."},
        {{"convert", file("bad.csv"), file("keep.csv")}, 1, "Exception in method \"importFromXml\":Line 3: "},
        {{"convert"}, 2, "usage: qnctl [options] convert [--old] IN.csv OUT.csv"},
        {{"convert", "--new", "a", "b"}, 2, "usage:"},
        {{"convert", "a", "b", "c"}, 2, "usage:"},
        {{"read-items"}, 2, "usage:"},
        {{"--port", "/dev/null", "write-items", "--yes", "x.csv"}, 2, "usage:"},
    };
    for (const auto &c : cases) {
        const Outcome r = runQnctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.stderrHas))) << r.err.toStdString();
    }
    EXPECT_EQ(readAll(file("keep.csv")), "keep") << "a failed convert leaves the output as it was";
}

TEST_F(QnctlItems, ReadWriteAndDeleteThroughTheRegister)
{
    Register reg({"--items", appData("new_utf8_exported.csv")});
    ASSERT_FALSE(reg.path().isEmpty());

    // read-items writes what the window's export writes.
    Outcome r = runQnctl({"--port", reg.path(), "read-items", file("read.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file("read.csv")), readAll(appData("new_utf8_exported.csv")));

    // delete-items needs a confirmation: not on a terminal that is --yes.
    r = runQnctl({"--port", reg.path(), "delete-items"});
    EXPECT_EQ(r.exitCode, 2);
    r = runQnctl({"--port", reg.path(), "delete-items", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "Items deleted.\n");
    r = runQnctl({"--port", reg.path(), "read-items", file("empty.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file("empty.csv")).count('\n'), 1) << "an empty register gives a header-only file";

    // write-items programs the rows; reading them back gives the same rows.
    r = runQnctl({"--port", reg.path(), "write-items", appData("new_utf8.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "Data saved to the device.\n");
    r = runQnctl({"--port", reg.path(), "--quiet", "read-items", file("again.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Turnover and sold quantity are the register's own counters: writing
    // does not send them, so they read back as 0.
    QByteArray expected = readAll(appData("new_utf8_exported.csv"));
    expected.replace("\"1000.12\";\"3.500\"", "\"0.00\";\"0.000\"");
    EXPECT_EQ(readAll(file("again.csv")), expected);

    // The old layout goes through the same way.
    r = runQnctl({"--port", reg.path(), "write-items", "--old", appData("old_1251.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(QnctlItems, ReadItemsSkipsUnprogrammedNumbers)
{
    // The register's own items file is in the export layout: reading it back
    // must give the same bytes.
    const QByteArray items =
        "\xEF\xBB\xBF"
        "\"PLU\";\"Name\";\"VAT\";\"Stock group\";\"PriceType\";\"Price\";\"Single Sale\";"
        "\"Turnover\";\"Sold Qty\";\"Stock Qty\";\"Barcode1\";\"Barcode2\";\"Barcode3\";\"Barcode4\";\r\n"
        "\"5\";\"Čaj Đurđevak\";\"Ђ\";\"3\";\"1\";\"99.99\";\"1\";\"5.00\";\"1.500\";\"7.000\";"
        "\"123\";\"\";\"\";\"\";\r\n"
        "\"9\";\"Шећер\";\"А\";\"1\";\"0\";\"0.10\";\"0\";\"0.00\";\"0.000\";\"0.000\";"
        "\"\";\"\";\"\";\"4\";\r\n";
    writeFile(file("gaps.csv"), items);
    Register reg({"--items", file("gaps.csv")});
    ASSERT_FALSE(reg.path().isEmpty());
    const Outcome r = runQnctl({"--port", reg.path(), "read-items", file("read.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file("read.csv")), items);
}

TEST_F(QnctlItems, AnyErrorPrintedFailsTheCommand)
{
    // The first "F" (first programmed PLU) is refused: the error is printed,
    // the read goes no further and the output file stays as it was.
    Register reg({"--items", appData("new_utf8_exported.csv"), "--fault", "cmd=107,sub=F,times=1,code=-100002"});
    ASSERT_FALSE(reg.path().isEmpty());
    writeFile(file("keep.csv"), "keep");
    const Outcome r = runQnctl({"--port", reg.path(), "--quiet", "read-items", file("keep.csv")}, QString(), 30000);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("error -100002: ")) << r.err.toStdString();
    EXPECT_EQ(readAll(file("keep.csv")), "keep");
}

TEST_F(QnctlItems, RegisterErrorsExitWithTheirCode)
{
    Register reg({"--items", appData("new_utf8_exported.csv"), "--fault", "cmd=107,sub=R,skip=1,times=1,code=-100002",
                  "--fault", "cmd=107,sub=P,skip=1,times=1,code=-100002"});
    ASSERT_FALSE(reg.path().isEmpty());
    writeFile(file("keep.csv"), "keep");

    Outcome r = runQnctl({"--port", reg.path(), "read-items", file("keep.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("error -100002: ")) << r.err.toStdString();
    EXPECT_EQ(readAll(file("keep.csv")), "keep") << "a failed read leaves the output file untouched";

    r = runQnctl({"--port", reg.path(), "write-items", appData("new_utf8.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("error -100002: ")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Data saved")) << r.err.toStdString();

    r = runQnctl({"--port", file("no-such-port"), "read-items", file("keep.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("error ")) << r.err.toStdString();
    EXPECT_EQ(readAll(file("keep.csv")), "keep");
}

TEST_F(QnctlItems, CtrlCStopsTheReadAndKeepsTheOutputFile)
{
    // A slow line: 1200 baud, about 0.6 s an article.
    Register reg({"--items", appData("new_utf8_exported.csv"), "--baud-emulation", "1200"});
    ASSERT_FALSE(reg.path().isEmpty());
    writeFile(file("keep.csv"), "keep");
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(QN_QNCTL_PATH), {"--port", reg.path(), "read-items", file("keep.csv")});
    ASSERT_TRUE(p.waitForStarted(10000));
    QThread::msleep(700);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "the first Ctrl-C stops the loop, it does not kill qnctl";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), "Stopped.\n");
    EXPECT_EQ(readAll(file("keep.csv")), "keep");
}
