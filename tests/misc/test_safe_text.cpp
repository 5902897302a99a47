// Control characters from a register's answer or a file, as messages show them.
#include "misc/SafeText.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The cases show the rule. A line feed and a "\r\n" pair stay as they are. A lone carriage return,
// a tab, other C0 characters, DEL and C1 characters such as 0x9B become "\x" with two upper-case
// hex digits. Non-ASCII letters and a plain backslash pass unchanged.
TEST(SafeText, ControlCharactersAreEscaped)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("plain text"), QStringLiteral("plain text")},
        {QStringLiteral("two\nlines"), QStringLiteral("two\nlines")},
        {QStringLiteral("export to:\r\nfile"), QStringLiteral("export to:\r\nfile")},
        {QStringLiteral("over\rwritten\r"), QStringLiteral("over\\x0Dwritten\\x0D")},
        {QStringLiteral("a\x1B[2Jb"), QStringLiteral("a\\x1B[2Jb")},
        {QStringLiteral("tab\there\r"), QStringLiteral("tab\\x09here\\x0D")},
        {QString(QChar(0)) + QChar(0x7F), QStringLiteral("\\x00\\x7F")},
        {QString(QChar(0x9B)) + QStringLiteral("31m"), QStringLiteral("\\x9B31m")},
        {QString::fromUtf8("Šabac Објекат €"), QString::fromUtf8("Šabac Објекат €")},
        {QStringLiteral("C:\\new"), QStringLiteral("C:\\new")},
    };
    // The input is printed on failure, so a broken case can be found without an index.
    for (const Case &c : cases)
        EXPECT_EQ(qn::escapeControls(c.in), c.out) << c.in.toStdString();
}

// A test double that records each call as "caption|text". It answers every question with false, so
// the wrapper's result can be told apart from its own default.
struct Recorder : IDialogs {
    QStringList shown;
    void alert(const QString &caption, const QString &text) override { shown << caption + '|' + text; }
    void info(const QString &caption, const QString &text) override { shown << caption + '|' + text; }
    bool question(const QString &caption, const QString &text, bool) override
    {
        shown << caption + '|' + text;
        return false;
    }
};

// TSafeDialogs escapes both caption and text before passing them on, keeps an empty caption empty,
// and returns the wrapped target's answer.
TEST(SafeText, DialogsPassEveryTextOnEscaped)
{
    Recorder target;
    qn::TSafeDialogs dialogs(&target);
    dialogs.alert(QStringLiteral("c\x07"), QStringLiteral("a\x1B"));
    dialogs.info(QString(), QStringLiteral("i\x1B"));
    EXPECT_FALSE(dialogs.question(QString(), QStringLiteral("q\x1B"), true));
    EXPECT_EQ(target.shown, (QStringList{"c\\x07|a\\x1B", "|i\\x1B", "|q\\x1B"}));
    // Built without a target, the wrapper shows nothing, and its question returned true here when
    // it was given true.
    qn::TSafeDialogs none;
    EXPECT_TRUE(none.question(QString(), QString(), true));
}

} // namespace

namespace {

// An answer printed as data keeps its field separators and stays one line.
TEST(SafeText, AnswerFieldsKeepTheirTabs)
{
    // Unlike escapeControls, tabs survive here as field separators, while both CR and LF are
    // escaped. A CR LF pair turns into two escapes, so the printed answer stays on one line.
    EXPECT_EQ(qn::escapeControlsKeepingTabs(QStringLiteral("0\tMleko\x1B[2J\t12\r\nX")),
              QStringLiteral("0\tMleko\\x1B[2J\t12\\x0D\\x0AX"));
    EXPECT_EQ(qn::escapeControlsKeepingTabs(QStringLiteral("\t\t")), QStringLiteral("\t\t"));
}

} // namespace
