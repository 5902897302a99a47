// qnctl error-text through the built program: texts per language, empty
// texts, the generic text, and usage errors.
#include "support/ChildProcesses.h"

#include <gtest/gtest.h>

namespace {

using qntest::Outcome;
using qntest::runQnctl;

// args are qnctl's arguments, and out is the exact stdout expected.
struct TextCase {
    QStringList args;
    const char *out; // UTF-8
};

// Each code gives one line in argument order. A code with no text gives an empty line. An unknown
// code gives the generic text followed by the code in brackets, and the smallest 32-bit value is
// still accepted. The language option takes names such as "Poland".
TEST(QnctlErrorText, PrintsOneLinePerCode)
{
    const TextCase cases[] = {
        {{"--language", "Poland", "error-text", "-6"}, "Limit czasu upłynął.\n"},
        {{"error-text", "-10501", "-7777"}, "\nGeneral error/Unknown error. [-7777]\n"},
        {{"error-text", "0", "-111004", "18"},
         "No error\nRegistration mode error: PLU code was not found\nThe button \"CANCEL\" is pressed\n"},
        {{"--language", "Bulgarian", "error-text", "-1"}, "Неизвестна грешка\n"},
        {{"--language", "Romanian", "error-text", "9", "-6"}, "General error/Unknown error. [9]\nTimeout expired.\n"},
        {{"--language", "Russian", "error-text", "52"}, "End the day first\n"},
        {{"--language", "English", "error-text", "-2147483648"}, "General error/Unknown error. [-2147483648]\n"},
    };
    // Each case runs without a port, so error-text must work with no register at all.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome r = runQnctl(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), std::string(c.out));
    }
}

TEST(QnctlErrorText, BadLanguageOrCodeIsAUsageError)
{
    // Each case must give exit code 2, nothing on stdout, the message and the usage text on
    // stderr. 2147483648, one past the 32-bit maximum, is rejected even after a valid code, and so
    // is an empty string.
    const std::pair<QStringList, const char *> cases[] = {
        {{"--language", "Polish", "error-text", "-6"}, "unknown language Polish"},
        {{"--language"}, "bad or missing value for --language"},
        {{"error-text", "12x"}, "not an error code: 12x"},
        {{"error-text", "-6", "2147483648"}, "not an error code: 2147483648"},
        {{"error-text", ""}, "not an error code"},
        {{"error-text"}, "CODE is required"},
    };
    for (const auto &[args, message] : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Outcome r = runQnctl(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << "nothing is printed before the arguments are checked";
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(message))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: qnctl"))) << r.err.toStdString();
    }
}

} // namespace
