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

// Forwards to qntest::readAll with "<missing>" as the second argument, so every byte comparison in
// this file reads its files the same way.
QByteArray readAll(const QString &path)
{
    return qntest::readAll(path, "<missing>");
}

using qntest::Outcome;
using qntest::runQnctl;
using Register = qntest::RegisterProcess;

// Each test gets its own QTemporaryDir, which is removed when the fixture is destroyed, and file()
// builds every input and output path inside it. Tests therefore cannot see each other's outputs.
class QnctlItems : public ::testing::Test {
protected:
    QString file(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(QnctlItems, ConvertWritesTheExportLayout)
{
    // The new-layout input has to come out byte for byte equal to the reference export, so any
    // change in quoting, field order or line ends fails here.
    const Outcome r = runQnctl({"convert", appData("new_utf8.csv"), file("out.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file("out.csv")), readAll(appData("new_utf8_exported.csv")));
    // Exact equality, not contains: stderr must hold the defaults note for one row, then the
    // success line naming the output path, and nothing else.
    EXPECT_EQ(r.err, u"1 row took the default for an empty VAT (А), Stock group (1) or PriceType (0).\n"_qs +
                         "Successful export to: " + file("out.csv") + "\n");

    // With --old and no --encoding the old file is still accepted. Only two rows are checked,
    // after decoding the output as UTF-8.
    const Outcome old = runQnctl({"convert", "--old", appData("old_1251.csv"), file("old.csv")});
    EXPECT_EQ(old.exitCode, 0) << old.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(readAll(file("old.csv"))).contains(u"\"14\";\"Ђак\";\"Г\";"_qs));
    EXPECT_TRUE(QString::fromUtf8(readAll(file("old.csv"))).contains(u"\"15\";\"Đurđevak\";"_qs));
}

TEST_F(QnctlItems, ConvertFailuresAndUsage)
{
    // keep.csv is the output of the first two cases, so the check after the loop shows that
    // neither a missing input nor a bad row overwrote it.
    writeFile(file("keep.csv"), "keep");
    writeFile(file("bad.csv"), "h\n1;a\n0;b\n");
    // Exit code 1 marks a file or data error and 2 a usage error. stderrHas is a substring, so
    // only the key part of each message is pinned.
    struct {
        QStringList args;
        int exitCode;
        const char *stderrHas;
    } const cases[] = {
        {{"convert", file("none.csv"), file("keep.csv")}, 1, "File does not exist."},
        {{"convert", file("bad.csv"), file("keep.csv")}, 1, "\nLine 3: Field \"PLU\": 0 is outside the range"},
        {{"convert"}, 2, "usage: qnctl [options] convert [--old] [--encoding CP] IN.csv OUT.csv"},
        {{"convert", "--old", "--encoding", "koi8", "a", "b"}, 2, "unknown code page \"koi8\""},
        {{"convert", "--old", "a", "b", "--encoding"}, 2, "bad or missing value for --encoding"},
        {{"convert", "--encoding=1250", "a", "b"}, 2, "--encoding is for old-layout files"},
        {{"convert", "--new", "a", "b"}, 2, "usage:"},
        {{"convert", "a", "b", "c"}, 2, "usage:"},
        {{"read-items"}, 2, "usage:"},
        {{"--port", "/dev/null", "write-items", "--yes", "x.csv"}, 2, "usage:"},
    };
    for (const auto &c : cases) {
        const Outcome r = runQnctl(c.args);
        // The full argument list is printed on failure, because the cases share one loop and would
        // otherwise be hard to tell apart.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.stderrHas))) << r.err.toStdString();
    }
    EXPECT_EQ(readAll(file("keep.csv")), "keep") << "a failed convert leaves the output as it was";
}

// One old-layout row is decoded several ways: by a named code page, by the default detection, and
// as forced UTF-8.
TEST_F(QnctlItems, OldLayoutCodePageChoice)
{
    // "Šabac" as a Serbian Latin Windows saves it (Windows-1250).
    writeFile(file("latin.csv"), "h\r\n1;\x8A"
                                 "abac;1;0;;;;1\r\n");
    // The same row with the name in UTF-8; the fifth case expects it to decode as "Šabac" without
    // any option.
    writeFile(file("utf8.csv"), "h\r\n1;\xC5\xA0"
                                "abac;1;0;;;;1\r\n");
    // name is what has to follow the PLU field "1" in the output; with nullptr the case expects
    // that no output file is left.
    struct {
        QStringList options;
        const char *input;
        int exitCode;
        const char16_t *name; // in the output, or nullptr: no output
        const char *stderrHas;
    } const cases[] = {
        {{"--encoding", "1250"}, "latin.csv", 0, u"Šabac", "Successful export"},
        {{"--encoding=windows-1250"}, "latin.csv", 0, u"Šabac", "Successful export"},
        {{"--encoding", "1251"}, "latin.csv", 0, u"Љabac", "Successful export"}, // named: taken as it is
        {{}, "latin.csv", 1, nullptr, "(line 2: \"Љabac\"). The file may be in Windows-1250"},
        {{}, "utf8.csv", 0, u"Šabac", "Successful export"}, // UTF-8 recognised by itself
        {{"--encoding", "utf-8"}, "latin.csv", 1, nullptr, "Line 2 is not valid UTF-8"},
    };
    for (const auto &c : cases) {
        // The output is removed before each case, so a file left by an earlier case can neither
        // satisfy the contains check nor break the check that no file exists.
        QFile::remove(file("out.csv"));
        const Outcome r =
            runQnctl(QStringList{"convert", "--old"} + c.options + QStringList{file(c.input), file("out.csv")});
        SCOPED_TRACE(c.options.join(' ').toStdString() + " " + c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.stderrHas))) << r.err.toStdString();
        if (c.name)
            EXPECT_TRUE(
                QString::fromUtf8(readAll(file("out.csv"))).contains(u"\"1\";\""_qs + QString::fromUtf16(c.name)));
        else
            EXPECT_FALSE(QFile::exists(file("out.csv")));
    }
}

// The register starts with the reference rows. Each bad file must fail with exit 1 before anything
// is sent, and the read at the end proves the register kept its rows.
TEST_F(QnctlItems, WriteItemsRefusesTextTheRegisterCannotHoldAndSendsNothing)
{
    Register reg({"--items", appData("new_utf8_exported.csv")});
    ASSERT_FALSE(reg.path().isEmpty());
    struct {
        const char *what;
        QByteArray content;
        const char *stderrHas;
    } const cases[] = {
        {"a name outside the code page", "h\n9;Caf\xC3\xA9 cr\xC3\xA8me;\xD0\x90\n",
         "Line 2: Field \"Name\": \"\xC3\xA9\" (U+00E9) at position 4 is not in the register's code page"},
        {"a letter whose byte is another", "h\n9;\xD0\x9E\xD0\xB1\xD1\x8A\xD0\xB5\xD0\xBA\xD1\x82\n",
         "Line 2: Field \"Name\": \"\xD1\x8A\" (U+044A) at position 3"},
        {"a TAB in a name", "h\n9;Mleko\t12\n", "Line 2: Field \"Name\": the control character U+0009"},
        {"not UTF-8", "h\n9;\xD5\xEB\xE5\xE1\n", "Line 2 is not valid UTF-8 text. Save the file as \"CSV UTF-8\""},
        {"one bad line of three", "h\n9;a\n10;b;1\n11;c\n", "Line 3: Field \"VAT\": \"1\" is not a tax group"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file("in.csv"), c.content);
        const Outcome r = runQnctl({"--port", reg.path(), "write-items", file("in.csv")});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.stderrHas))) << r.err.toStdString();
    }
    // The register still holds what it held.
    const Outcome r = runQnctl({"--port", reg.path(), "read-items", file("read.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file("read.csv")), readAll(appData("new_utf8_exported.csv")));
}

// The steps depend on their order: the delete empties the register, so the later read-back shows
// only what write-items sent.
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
    // 2, the same code as a usage error, when the confirmation is missing.
    EXPECT_EQ(r.exitCode, 2);
    r = runQnctl({"--port", reg.path(), "delete-items", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "Items deleted.\n");
    r = runQnctl({"--port", reg.path(), "read-items", file("empty.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A header with no rows is exactly one line.
    EXPECT_EQ(readAll(file("empty.csv")).count('\n'), 1) << "an empty register gives a header-only file";

    // write-items programs the rows; reading them back gives the same rows.
    r = runQnctl({"--port", reg.path(), "write-items", appData("new_utf8.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Exact equality: the defaults note for one row, then the save message, with no progress lines
    // in between.
    EXPECT_EQ(r.err, u"1 row took the default for an empty VAT (А), Stock group (1) or PriceType (0).\n"_qs
                     "Data saved to the device.\n");
    r = runQnctl({"--port", reg.path(), "--quiet", "read-items", file("again.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Turnover and sold quantity are the register's own counters: writing
    // does not send them, so they read back as 0.
    QByteArray expected = readAll(appData("new_utf8_exported.csv"));
    // Only the one row carrying these counters changes: "1000.12";"3.500" becomes "0.00";"0.000".
    // All other fields must round-trip unchanged.
    expected.replace("\"1000.12\";\"3.500\"", "\"0.00\";\"0.000\"");
    EXPECT_EQ(readAll(file("again.csv")), expected);

    // The old layout goes through the same way.
    r = runQnctl({"--port", reg.path(), "write-items", "--old", appData("old_1251.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// Only PLUs 5 and 9 are programmed, so the read has to pass over the numbers without items and
// emit just these two rows, with CRLF line ends and a trailing separator.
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
    // With --quiet, startsWith below also shows that the error is the first thing printed.
    const Outcome r = runQnctl({"--port", reg.path(), "--quiet", "read-items", file("keep.csv")}, QString(), 30000);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("error -100002: ")) << r.err.toStdString();
    EXPECT_EQ(readAll(file("keep.csv")), "keep");
}

TEST_F(QnctlItems, RegisterErrorsExitWithTheirCode)
{
    // As in the logo tests, skip=N lets N matching commands pass before the fault applies. Here
    // the second R and the second P are refused once each, one for the read and one for the write
    // below.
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
    // The leading newline puts the error after the defaults note, which the import prints before
    // anything is sent.
    EXPECT_TRUE(r.err.contains("\nerror -100002: ")) << r.err.toStdString(); // after the import's defaults note
    EXPECT_FALSE(r.err.contains("Data saved")) << r.err.toStdString();

    // A port path that was never created: the error comes before any read, and the output file is
    // still "keep".
    r = runQnctl({"--port", file("no-such-port"), "read-items", file("keep.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("error ")) << r.err.toStdString();
    EXPECT_EQ(readAll(file("keep.csv")), "keep");
}

TEST_F(QnctlItems, TheLastLineNamesWhatFailedAndItsCode)
{
    writeFile(file("three.csv"), "\"PLU\";\"Name\";\"VAT\";\"Stock group\";\"PriceType\";\"Price\"\n"
                                 "\"41\";\"Hleb\";\"А\";\"1\";\"0\";\"1.00\"\n"
                                 "\"42\";\"Mleko\";\"А\";\"1\";\"0\";\"2.00\"\n"
                                 "\"43\";\"Sir\";\"А\";\"1\";\"0\";\"3.00\"\n");
    struct Case {
        QStringList registerArgs;
        QStringList args;
        QString lastLine;
    } const cases[] = {
        {{"--fault", "cmd=107,sub=P,skip=1,times=1,code=-111003"},
         {"write-items", file("three.csv")},
         "error -111003: PLU 42 (row 2) was refused: Registration mode error: Cannot do operation. 1 of 3 rows were "
         "written. At the register: finish or cancel any open receipt and switch to programming mode, then try "
         "again."},
        {{"--fault", "cmd=107,sub=D,code=-106000"},
         {"delete-items", "--yes"},
         "error -106000: The articles in the register were not deleted: Client database error: Firm does not exist."},
        {{"--fault", "silent"},
         {"delete-items", "--yes"},
         "error -6: The register did not answer on %1 at 115200 baud. Timeout expired."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Register reg(c.registerArgs);
        ASSERT_FALSE(reg.path().isEmpty());
        const Outcome r = runQnctl(QStringList{"--quiet", "--port", reg.path()} + c.args);
        EXPECT_EQ(r.exitCode, 1);
        // SkipEmptyParts drops the empty piece after the final newline. value() returns an empty
        // string on an empty list, so a run with no output fails the comparison instead of
        // indexing out of range.
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        // %1 is replaced by the pseudo-terminal path, which is known only once the register is
        // running.
        EXPECT_EQ(lines.value(lines.size() - 1), QString(c.lastLine).replace(QLatin1String("%1"), reg.path()))
            << r.err.toStdString();
    }

    // A port that has vanished: its own code on the last line, not only -1.
    const QString gone = file("unplugged");
    // The path is never created, so the open fails with the device's own code.
    const Outcome r = runQnctl({"--quiet", "--port", gone, "delete-items", "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(
        lines.value(lines.size() - 1).startsWith("error -16: " + gone + ": the device " + gone + " does not exist"))
        << r.err.toStdString();
}

TEST_F(QnctlItems, CtrlCStopsTheReadAndKeepsTheOutputFile)
{
    // A slow line: 1200 baud, about 0.6 s an article.
    Register reg({"--items", appData("new_utf8_exported.csv"), "--baud-emulation", "1200"});
    ASSERT_FALSE(reg.path().isEmpty());
    writeFile(file("keep.csv"), "keep");
    // QProcess is used directly rather than runQnctl, so the test can send a signal while the run
    // is in progress. Standard input is the null device, not a terminal.
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(QN_QNCTL_PATH), {"--port", reg.path(), "read-items", file("keep.csv")});
    ASSERT_TRUE(p.waitForStarted(10000));
    // 700 ms is just over one article at the emulated speed, so the signal usually comes during
    // the read, although it may still come while connecting.
    QThread::msleep(700);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    // NormalExit with code 1 means qnctl caught SIGINT and returned. Death by the signal would be
    // a CrashExit.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "the first Ctrl-C stops the loop, it does not kill qnctl";
    EXPECT_EQ(p.exitCode(), 1);
    // Stopped while connecting, or in the read, which then says how far it got.
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Either message is accepted, but a read stopped part way has to fit on one line.
    EXPECT_TRUE(err == u"Stopped.\n" || (err.startsWith(u"Reading stopped") && err.count(u'\n') == 1))
        << err.toStdString();
    EXPECT_EQ(readAll(file("keep.csv")), "keep");
}
