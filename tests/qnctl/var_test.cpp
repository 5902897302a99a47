// qnctl var-read / var-write as a user runs them: both programs as child
// processes, the virtual register on a pseudo-terminal.
#include "support/ChildProcesses.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using qntest::Outcome;
using qntest::runQnctl;
using Register = qntest::RegisterProcess;

} // namespace

// The first read only shows that slot 3 of HeaderLine can be read before anything is written to
// it. Then the write and the second read send Serbian Latin letters through qnctl and the
// register, and the read must give back exactly the same text.
TEST(QnctlVar, WriteThenReadBackInTheRegistersLetters)
{
    // Each test starts its own register child process. An empty path means it did not start, and
    // no later step can run.
    Register reg;
    ASSERT_FALSE(reg.path().isEmpty());
    const QStringList port{QStringLiteral("--port"), reg.path()};

    const Outcome before = runQnctl(port + QStringList{"var-read", "HeaderLine", "3"});
    EXPECT_EQ(before.exitCode, 0) << before.err.toStdString();

    // Every character of this text has a place in the register's code page, so the read-back can
    // be compared for exact equality.
    const QString text = QStringLiteral("Đak Žika Ćevapi Čaj Šah");
    const Outcome write = runQnctl(port + QStringList{"var-write", "HeaderLine", "3", text});
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
    // A successful var-write prints nothing on standard output. A read prints the stored value
    // followed by one newline.
    EXPECT_TRUE(write.out.isEmpty());

    const Outcome read = runQnctl(port + QStringList{"var-read", "HeaderLine", "3"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, text + QLatin1Char('\n'));

    // The non-empty check stops the comparison below from passing merely because both reads
    // printed nothing.
    const Outcome byDefault = runQnctl(port + QStringList{"var-read", "HeaderLine"});
    const Outcome indexZero = runQnctl(port + QStringList{"var-read", "HeaderLine", "0"});
    EXPECT_EQ(byDefault.exitCode, 0);
    EXPECT_FALSE(byDefault.out.trimmed().isEmpty());
    EXPECT_EQ(byDefault.out, indexZero.out) << "index 0 unless given";
}

// Exit code 1 marks a refusal by the register, reported as "error" with its result code. Exit code
// 2 marks arguments that qnctl rejects itself. Only the start of standard error is compared.
TEST(QnctlVar, RegisterRefusalsAndBadArguments)
{
    Register reg;
    ASSERT_FALSE(reg.path().isEmpty());
    const QStringList port{QStringLiteral("--port"), reg.path()};
    const struct {
        QStringList args;
        int exitCode;
        const char *err;
    } cases[] = {
        {{"var-read", "NoSuchVariable"}, 1, "error -112201: "},
        {{"var-read", "HeaderLine", "99"}, 1, "error -112202: "},
        {{"var-write", "SerialNumber", "0", "X"}, 1, "error -101003: "},
        {{"var-write", "HeaderLine", "0", ""}, 1, "error -10500: Missing input parameter. [INPUT]"},
        {{"var-read", "HeaderLine", "-1"}, 2, "qnctl: not an index (0 or more): -1"},
        {{"var-read", "HeaderLine", "1x"}, 2, "qnctl: not an index (0 or more): 1x"},
        {{"var-read"}, 2, "qnctl: NAME is required"},
        {{"var-read", "HeaderLine", "0", "1"}, 2, "qnctl: unexpected argument 1"},
        {{"var-read", ""}, 2, "qnctl: empty variable name"},
        {{"var-write", "HeaderLine", "0"}, 2, "qnctl: VALUE is required"},
    };
    // Every case starts a new qnctl process against the same register. SCOPED_TRACE adds the
    // arguments to any failure message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome r = runQnctl(port + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // No failing case may print anything on standard output.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
    // The refused write changed nothing.
    const Outcome serial = runQnctl(port + QStringList{"var-read", "SerialNumber"});
    // SerialNumber still reads, and it does not hold the X that the refused write sent.
    EXPECT_EQ(serial.exitCode, 0);
    EXPECT_NE(serial.out.trimmed(), "X");
}

// Each value is written to slot 2 of FooterLine and read back byte for byte. Text that looks like
// an escape or a bracket tag must come back as typed, with nothing turned into control bytes.
TEST(QnctlVar, ValueIsStoredAsWritten)
{
    Register reg;
    ASSERT_FALSE(reg.path().isEmpty());
    const QStringList port{QStringLiteral("--port"), reg.path()};
    // Brackets and backslashes are the value's own characters.
    for (const char *value : {"Cena [RSD]", "C:\\new\\trade", "[TAB]", "a]b[c", "100% \\x41 [1B!80]"}) {
        SCOPED_TRACE(value);
        const Outcome write = runQnctl(port + QStringList{"var-write", "FooterLine", "2", QString::fromUtf8(value)});
        EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
        const Outcome read = runQnctl(port + QStringList{"var-read", "FooterLine", "2"});
        EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
        EXPECT_EQ(read.out, QString::fromUtf8(value) + QLatin1Char('\n'));
    }
    // A refused value leaves the stored one as it was.
    const Outcome refused = runQnctl(port + QStringList{"var-write", "FooterLine", "2", "Mleko\t12"});
    // A value containing a tab is refused with exit code 1. The slot keeps the last value written
    // by the loop above, so the loop's order matters.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(runQnctl(port + QStringList{"var-read", "FooterLine", "2"}).out, "100% \\x41 [1B!80]\n");
}
