// The error container: codes, messages and languages, the folders it finds at
// start, and its log file (line layouts, row limit, append mode, code pages,
// failures).
#include "ErrorsTestSupport.h"

#include "errors/TErrContainer.h"
#include "misc/CodePages.h"
#include "misc/FormatSettings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using L = TErrorLanguages;

// A container whose folders lie in a temporary directory.
class Container : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Resets the process-wide date and time formats to their defaults, so the time stamp in
        // every line matches kStamp whatever an earlier test changed.
        TFormatSettings::instance() = TFormatSettings();
        // Both variables must be set before the container is built below, because the folders it
        // reports come from the environment it sees at construction.
        env.set("APPDATA", appData());
        env.set("USERPROFILE", tmp.path() + QStringLiteral("/home"));
        // Created last, so that its constructor already sees the variables set above.
        cont = std::make_unique<TErrContainer>();
    }

    QString appData() const { return tmp.path() + QStringLiteral("/appdata"); }
    // Plain concatenation works because the log folder always ends in '/', as
    // StartsWithDefaultsAndFoldersFromTheEnvironment checks.
    QString logPath() const { return cont->Folders()->Log() + cont->LogFile()->FileName(); }
    // The log file's lines, decoded in code page cp.
    QStringList logLines(int cp = 1251) const
    {
        // The final CRLF leaves an empty last element, which is dropped. For example, "a\r\nb\r\n"
        // splits into "a", "b" and "", and the result is "a", "b".
        QStringList lines = qn::cp::decode(readBytes(logPath()), cp).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Replaces the log file with the given lines, each Latin-1 encoded and ended by CRLF, so tests
    // can start from a known old file.
    void writeLog(const QStringList &lines)
    {
        QByteArray bytes;
        for (const QString &l : lines)
            bytes += l.toLatin1() + "\r\n";
        writeBytes(logPath(), bytes);
    }

    // Members are destroyed in reverse order, so the container goes first, before the environment
    // and the temporary directory its folders point into.
    QTemporaryDir tmp;
    EnvGuard env;
    TFormatSettingsGuard formats;
    std::unique_ptr<TErrContainer> cont;
};

// "[dd.mm.yyyy hh:mm:ss]" with the default formats.
const QString kStamp = QStringLiteral(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");

// The log folder is AppData plus "Log/" plus a name derived from the test executable, and the
// default file name is built from the same name.
TEST_F(Container, StartsWithDefaultsAndFoldersFromTheEnvironment)
{
    EXPECT_EQ(cont->LastErrorCode(), 0);
    EXPECT_EQ(cont->LastErrorMessage(), QStringLiteral("No error"));
    EXPECT_EQ(cont->Language(), L::English);
    EXPECT_TRUE(cont->RaiseMode());

    EXPECT_EQ(cont->Folders()->AppData(), appData() + u'/');
    EXPECT_EQ(cont->Folders()->Personal(), tmp.path() + QStringLiteral("/home/"));
    EXPECT_EQ(cont->Folders()->Log(), appData() + QStringLiteral("/Log/tests_errors/"));
    EXPECT_TRUE(cont->Folders()->RealApp().endsWith(QStringLiteral("/tests/errors/"))); // where the test runs from
    EXPECT_EQ(cont->LogFile()->FileName(), QStringLiteral("tests_errors_log.txt"));
    EXPECT_FALSE(cont->LogFile()->LogErrors());

    // all four folders exist now and were found writable, with no test files left behind
    EXPECT_TRUE(cont->AccessTo()->AppDataFolder());
    EXPECT_TRUE(cont->AccessTo()->PersonalFolder());
    EXPECT_TRUE(cont->AccessTo()->LogFolder());
    // Checking a folder for write access leaves no probe file behind in either folder.
    EXPECT_TRUE(entriesOf(cont->Folders()->Log()).isEmpty());
    EXPECT_TRUE(entriesOf(cont->Folders()->Personal()).isEmpty());
}

TEST_F(Container, CodeSetsTheMessageAndLanguageSwitchesIt)
{
    // Setting a code also sets the message, in the language current at that moment.
    cont->setLastErrorCode(-6);
    EXPECT_EQ(cont->LastErrorMessage(), QStringLiteral("Timeout expired."));
    // Switching the language translates the message of the stored code, while the code itself
    // stays the same.
    cont->setLanguage(L::Bulgarian);
    EXPECT_EQ(cont->LastErrorCode(), -6);
    EXPECT_TRUE(cont->LastErrorMessage().startsWith(QStringLiteral("Изход от процедура")));
    EXPECT_EQ(cont->get_ErrorMessageByCode(-1), QStringLiteral("Неизвестна грешка"));
    EXPECT_EQ(cont->LastErrorCode(), -6); // a lookup changes nothing
    cont->setLanguage(L::Poland);
    EXPECT_EQ(cont->LastErrorMessage(), QStringLiteral("Limit czasu upłynął."));
    // Even under Polish, this code gets an English message, so a code without text in the chosen
    // language is expected to fall back to it.
    cont->setLastErrorCode(-111004);
    EXPECT_EQ(cont->LastErrorMessage(), QStringLiteral("Registration mode error: PLU code was not found"));
    cont->setLastErrorCode(0);
    EXPECT_EQ(cont->LastErrorMessage(), QStringLiteral("No error"));
    // A code with no known text gets the generic message with the code appended in square
    // brackets.
    cont->setLastErrorCode(-7777);
    EXPECT_EQ(cont->LastErrorMessage(), QStringLiteral("General error/Unknown error. [-7777]"));
}

TEST_F(Container, LanguageChoosesTheLogCodePage)
{
    // Romanian and Polish choose code page 1250; English, Bulgarian and Russian choose 1251.
    const std::pair<L, quint32> cases[] = {
        {L::Romanian, 1250}, {L::English, 1251}, {L::Poland, 1250}, {L::Bulgarian, 1251}, {L::Russian, 1251},
    };
    for (const auto &[language, cp] : cases) {
        cont->setLanguage(language);
        EXPECT_EQ(cont->LogFile()->CodePage(), cp) << int(language);
    }
}

// Each case builds a container under "first" folders, then changes the environment and calls
// init_Folders again. The cases show the order of precedence: APPDATA, then XDG_DATA_HOME, then
// HOME plus ".local/share" for AppData. For Personal, USERPROFILE comes before HOME, and an empty
// value counts as unset.
TEST(ContainerFolders, InitFoldersFollowsTheEnvironmentAndStopsAtAGap)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray t = tmp.path().toLocal8Bit();
    struct Case {
        const char *appData, *xdgDataHome, *home, *userProfile;
        bool ok;
        const char *expectAppData, *expectPersonal, *expectLog; // relative to tmp; nullptr: unchanged
    };
    const Case cases[] = {
        {"/ad", "/xdg", "/h", "/up", true, "/ad/", "/up/", "/ad/Log/tests_errors/"},
        {nullptr, "/xdg", "/h", nullptr, true, "/xdg/", "/h/", "/xdg/Log/tests_errors/"},
        {nullptr, nullptr, "/h", nullptr, true, "/h/.local/share/", "/h/", "/h/.local/share/Log/tests_errors/"},
        {"", "", "/h", "", true, "/h/.local/share/", "/h/", "/h/.local/share/Log/tests_errors/"},
        {"/ad", nullptr, "", "/up", true, "/ad/", "/up/", "/ad/Log/tests_errors/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.appData ? c.appData : "-") << " " << (c.home ? c.home : "-"));
        EnvGuard env;
        // A null or empty value goes to env.set unchanged; any other value is made absolute under
        // the temporary directory.
        auto setVar = [&](const char *name, const char *v) {
            if (!v || !*v)
                env.set(name, v); // unset, or set to an empty value
            else
                env.set(name, (t + v).constData());
        };
        // The first container's folders lie under "first", so they differ from every case's
        // expected folders.
        env.set("APPDATA", (t + "/first").constData());
        env.set("USERPROFILE", (t + "/first").constData());
        TErrContainer cont;
        // A copy is taken before re-initialising, so that an expectation of nullptr can be
        // compared with the folders as they stood.
        const TFolders before = *cont.Folders();
        setVar("APPDATA", c.appData);
        setVar("XDG_DATA_HOME", c.xdgDataHome);
        setVar("HOME", c.home);
        setVar("USERPROFILE", c.userProfile);
        EXPECT_EQ(cont.init_Folders(), c.ok);
        auto expect = [&](const char *rel, const QString &old) {
            return rel ? tmp.path() + QString::fromUtf8(rel) : old;
        };
        EXPECT_EQ(cont.Folders()->AppData(), expect(c.expectAppData, before.AppData()));
        EXPECT_EQ(cont.Folders()->Personal(), expect(c.expectPersonal, before.Personal()));
        EXPECT_EQ(cont.Folders()->Log(), expect(c.expectLog, before.Log()));
    }
}

// With rewrite false, create_LogFile creates a missing file empty and keeps an existing one as it
// is. With rewrite true, it leaves an empty file in either case.
TEST_F(Container, CreateLogFileMakesEmptiesOrKeepsTheFile)
{
    struct Case {
        bool exists;
        bool rewrite;
        QByteArray expected;
    };
    const Case cases[] = {
        {false, false, ""},
        {false, true, ""},
        {true, false, "old\r\n"},
        {true, true, ""},
    };
    for (const auto &c : cases) {
        // The file is removed before each case, so that the presence of a file comes only from the
        // case's own setup.
        QFile::remove(logPath());
        if (c.exists)
            writeBytes(logPath(), "old\r\n");
        EXPECT_TRUE(cont->create_LogFile(c.rewrite));
        EXPECT_TRUE(QFileInfo::exists(logPath()));
        EXPECT_EQ(readBytes(logPath()), c.expected) << c.exists << c.rewrite;
    }
}

TEST_F(Container, CreateLogFileNeedsAWritableLogFolder)
{
    // A plain file named "plain" makes "plain/log" impossible to create as a folder.
    writeBytes(tmp.path() + QStringLiteral("/plain"), "x");
    cont->Folders()->setLog(tmp.path() + QStringLiteral("/plain/log"));
    // The overall check still returns true; only the log folder's flag is false, and
    // create_LogFile then refuses by returning false instead of throwing.
    EXPECT_TRUE(cont->check_FoldersForAccess());
    EXPECT_FALSE(cont->AccessTo()->LogFolder());
    EXPECT_FALSE(cont->create_LogFile(true));

    // a folder found writable that disappears behind a file: the failure is raised
    cont->Folders()->setLog(tmp.path() + QStringLiteral("/gone"));
    EXPECT_TRUE(cont->check_FoldersForAccess());
    // The folder passed the access check; putting a file in its place makes creation fail after
    // the check, and that failure is thrown with the method's prefix.
    ASSERT_TRUE(QDir(tmp.path() + QStringLiteral("/gone")).removeRecursively());
    writeBytes(tmp.path() + QStringLiteral("/gone"), "x");
    try {
        cont->create_LogFile(false);
        FAIL() << "no exception";
    } catch (const EFDException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Exception in \"TErrContainer.create_LogFile\" metod: ")))
            << e.what();
    }
}

// Which writer a line case uses.
enum class Writer { LastError, MessageByCode, Message, ExceptionEx };

struct LineCase {
    TLogFileFormats format;
    Writer writer;
    const char *pattern; // regular expression of the line; STAMP stands for the time stamp
};

// In txt, the layout is "[stamp][ErrorCode:N]: message" or "[stamp]: message". In csv, each field
// is wrapped in double quotes and followed by ';', and quotes inside the message are written as
// they are.
TEST_F(Container, LogLinesHaveTheLayoutOfTheFormat)
{
    const LineCase cases[] = {
        {TLogFileFormats::txt, Writer::LastError, R"(\[STAMP\]\[ErrorCode:-6\]: Timeout expired\.)"},
        {TLogFileFormats::txt, Writer::MessageByCode, R"(\[STAMP\]\[ErrorCode:-3\]: Timeout expired\.)"},
        {TLogFileFormats::txt, Writer::Message, R"(\[STAMP\]: a "quoted"; text)"},
        {TLogFileFormats::txt, Writer::ExceptionEx, R"(\[STAMP\]: a "quoted"; text)"},
        {TLogFileFormats::csv, Writer::LastError, R"("STAMP";"ErrorCode:-6";"Timeout expired\.";)"},
        {TLogFileFormats::csv, Writer::MessageByCode, R"("STAMP";"ErrorCode:-3";"Timeout expired\.";)"},
        {TLogFileFormats::csv, Writer::Message, R"("STAMP";"a "quoted"; text";)"},
        {TLogFileFormats::csv, Writer::ExceptionEx, R"("STAMP";"a "quoted"; text";)"},
    };
    const QString other = tmp.path() + QStringLiteral("/other");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        // Append is off, so each case's file holds only the one line it writes.
        cont->LogFile()->setAppendFile(false);
        cont->LogFile()->setFileFormat(c.format);
        // Code -6 is set before the write, so LastError writes it, while MessageByCode writes code
        // -3 with the message of -6.
        cont->setLastErrorCode(-6);
        const QString message = QStringLiteral("a \"quoted\"; text");
        bool ok = false;
        QString path = logPath();
        switch (c.writer) {
        case Writer::LastError:
            ok = cont->log_LastError();
            break;
        case Writer::MessageByCode:
            ok = cont->log_MessageByCode(-3); // the message stays the last one set
            break;
        case Writer::Message:
            ok = cont->log_Message(message);
            break;
        case Writer::ExceptionEx:
            ok = cont->log_Exception_Ex(other, message); // the delimiter is added
            // log_Exception_Ex writes into the folder it is given, under the configured file name,
            // not into the log folder.
            path = other + u'/' + cont->LogFile()->FileName();
            break;
        }
        ASSERT_TRUE(ok);
        const QByteArray bytes = readBytes(path);
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        // Chopping two bytes removes the final CRLF. Latin-1 decoding is enough here because every
        // expected line is ASCII.
        const QString line = QString::fromLatin1(bytes.chopped(2));
        // The pattern is anchored, so the whole line must match, and STAMP is replaced by the
        // digits pattern of the default formats.
        const QRegularExpression re(
            QRegularExpression::anchoredPattern(QString::fromUtf8(c.pattern).replace(QStringLiteral("STAMP"), kStamp)));
        EXPECT_TRUE(re.match(line).hasMatch()) << line.toStdString();
    }
}

TEST_F(Container, TimeStampFollowsTheProcessWideFormats)
{
    // The resulting stamp has a four-digit year, '-' between the date parts and only hours and
    // minutes, so the '/' in the date format is written as the date separator.
    TFormatSettings::instance().setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    TFormatSettings::instance().setDateSeparator(u'-');
    TFormatSettings::instance().setLongTimeFormat(QStringLiteral("hh:nn"));
    ASSERT_TRUE(cont->log_Message(QStringLiteral("x")));
    const QString line = logLines().value(0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d\]: x$)")).match(line).hasMatch())
        << line.toStdString();
}

TEST_F(Container, CodeZeroIsNeverLoggedAndOthersOnlyWithLogErrors)
{
    // Code 0 counts as success with nothing to write, so no file appears.
    EXPECT_TRUE(cont->log_LastError()); // code 0: nothing to write
    EXPECT_FALSE(QFileInfo::exists(logPath()));

    cont->setLastErrorCode(-3);
    // Setting a non-zero code writes nothing until LogErrors is switched on.
    EXPECT_FALSE(QFileInfo::exists(logPath())); // LogErrors is off by default

    cont->LogFile()->setLogErrors(true);
    // Even with LogErrors on, setting code 0 writes nothing.
    cont->setLastErrorCode(0);
    EXPECT_FALSE(QFileInfo::exists(logPath()));
    // Each non-zero code set with LogErrors on is appended at once as its own line, so two calls
    // give two lines in order.
    cont->setLastErrorCode(-3);
    cont->setLastErrorCode(-10);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[ErrorCode:-3]: Open error")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[ErrorCode:-10]: Input/Output error")));
}

TEST_F(Container, RowLimitDropsTheOldestLines)
{
    struct Case {
        int limit;
        int existing;
        QStringList expected; // "new" is the line written
    };
    // If the old lines plus the new one would exceed the limit, only the newest limit − 1 lines
    // are kept, the new one included, and never fewer than that one. For example, with a limit of
    // 3 and 3 old lines, 4 > 3, so two lines remain: "old3" and "new". A limit of 0 keeps every
    // line.
    const Case cases[] = {
        {3, 3, {"old3", "new"}},         // over the limit: cut back to limit - 1
        {3, 2, {"old1", "old2", "new"}}, // reaching the limit is fine
        {3, 10, {"old10", "new"}},       // a lowered limit cuts a long file
        {2, 2, {"new"}},
        {1, 1, {"new"}}, // the new line always stays
        {1, 0, {"new"}},
        {0, 5, {"old1", "old2", "old3", "old4", "old5", "new"}}, // no limit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << "/" << c.existing);
        QStringList old;
        for (int i = 1; i <= c.existing; ++i)
            old << QStringLiteral("old%1").arg(i);
        QFile::remove(logPath());
        if (c.existing)
            writeLog(old);
        cont->LogFile()->setRowsCountLimitation(c.limit);
        ASSERT_TRUE(cont->log_Message(QStringLiteral("new")));
        QStringList lines = logLines();
        if (!lines.isEmpty())
            lines.last() = lines.last().section(QStringLiteral("]: "), 1);
        EXPECT_EQ(lines, c.expected);
    }
}

TEST_F(Container, DefaultLimitKeepsTheFileBelow2049Lines)
{
    QStringList old;
    for (int i = 1; i <= 2048; ++i)
        old << QStringLiteral("line %1").arg(i);
    writeLog(old);
    ASSERT_TRUE(cont->log_Message(QStringLiteral("new")));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2047);
    EXPECT_EQ(lines.first(), QStringLiteral("line 3"));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("]: new")));
}

// With append off, every write replaces the whole file, so the old lines and "one" are gone after
// "two".
TEST_F(Container, AppendOffReplacesTheFileWithOneLine)
{
    writeLog({QStringLiteral("a"), QStringLiteral("b")});
    cont->LogFile()->setAppendFile(false);
    ASSERT_TRUE(cont->log_Message(QStringLiteral("one")));
    ASSERT_TRUE(cont->log_Message(QStringLiteral("two")));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("]: two")));
}

TEST_F(Container, OldLinesWithOtherLineEndingsAreKept)
{
    // LF, CR and CRLF each end a line, and a last line without an ending still counts. That gives
    // five old lines, "a", "b", "c", "" and "d", which are written back with CRLF before the new
    // sixth line.
    writeBytes(logPath(), "a\nb\rc\r\n\r\nd");
    ASSERT_TRUE(cont->log_Message(QStringLiteral("e")));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"a", "b", "c", "", "d"}));
}

// A character the code page cannot encode is written as '?'. No byte-order mark is written, not
// even for 65001.
TEST_F(Container, LinesAreEncodedInTheLogCodePage)
{
    struct Case {
        quint32 codePage;
        QString message;
        QByteArray tail; // the bytes after the time stamp
    };
    const Case cases[] = {
        {1251, QStringLiteral("Грешка"), QByteArray("]: \xC3\xF0\xE5\xF8\xEA\xE0\r\n")},
        {1251, QStringLiteral("Błąd"), QByteArray("]: B??d\r\n")}, // not in 1251
        {1250, QStringLiteral("Błąd"),
         QByteArray("]: B\xB3\xB9"
                    "d\r\n")},
        {1250, QStringLiteral("Грешка"), QByteArray("]: ??????\r\n")},
        {1252, QStringLiteral("Café €"), QByteArray("]: Caf\xE9 \x80\r\n")},
        {65001, QStringLiteral("Café"), QByteArray("]: Caf\xC3\xA9\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codePage);
        cont->LogFile()->setAppendFile(false);
        cont->LogFile()->setCodePage(c.codePage);
        ASSERT_TRUE(cont->log_Message(c.message));
        const QByteArray bytes = readBytes(logPath());
        EXPECT_TRUE(bytes.startsWith('[')) << "no byte-order mark";
        EXPECT_TRUE(bytes.endsWith(c.tail)) << bytes.toHex(' ').toStdString();
    }
}

TEST_F(Container, OldLinesSurviveTheRewriteInTheirCodePage)
{
    // Setting the language also sets the log code page, which is what the old lines are read back
    // in before the file is rewritten.
    cont->setLanguage(L::Poland); // 1250
    writeBytes(logPath(), "B\xB3\xB9"
                          "d\r\n\xAF\xF3\xB3w\r\n"); // "Błąd", "Żółw" in 1250
    ASSERT_TRUE(cont->log_Message(QStringLiteral("Łódź")));
    const QStringList lines = logLines(1250);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Błąd"));
    EXPECT_EQ(lines[1], QStringLiteral("Żółw"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("]: Łódź")));
}

TEST_F(Container, WritersReturnFalseWhenTheFolderOrOldFileCannotGo)
{
    // A plain file stops any folder from being created beneath it.
    writeBytes(tmp.path() + QStringLiteral("/plain"), "x");
    // A folder that cannot be created, or an empty folder, makes the writer return false instead
    // of throwing.
    EXPECT_FALSE(cont->log_Exception_Ex(tmp.path() + QStringLiteral("/plain/sub"), QStringLiteral("m")));
    EXPECT_FALSE(cont->log_Exception_Ex(QString(), QStringLiteral("m")));

    cont->Folders()->setLog(tmp.path() + QStringLiteral("/plain/sub"));
    cont->setLastErrorCode(-1);
    EXPECT_FALSE(cont->log_LastError());
    EXPECT_FALSE(cont->log_Message(QStringLiteral("m")));
    EXPECT_FALSE(cont->log_MessageByCode(-1));

    // append off and an old "file" that cannot be deleted
    cont->Folders()->setLog(tmp.path() + QStringLiteral("/log"));
    // A directory sits where the log file should be, so with append off the old file cannot be
    // deleted. log_Message returns false and leaves the directory in place.
    ASSERT_TRUE(QDir().mkpath(logPath() + QStringLiteral("/inner")));
    cont->LogFile()->setAppendFile(false);
    EXPECT_FALSE(cont->log_Message(QStringLiteral("m")));
    EXPECT_TRUE(QFileInfo(logPath()).isDir());
}

TEST_F(Container, ReadAndWriteFailuresRaiseWithTheMethodsPrefix)
{
    // a folder where the log file should be cannot be read
    ASSERT_TRUE(QDir().mkpath(logPath()));
    const QString other = tmp.path() + QStringLiteral("/other/");
    ASSERT_TRUE(QDir().mkpath(other + cont->LogFile()->FileName()));
    // A non-zero code is set so that log_LastError has a line to write; with code 0 it would
    // return before touching the file.
    cont->setLastErrorCode(-1);
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"log_LastError", [&] { cont->log_LastError(); }},
        {"log_MessageByCode", [&] { cont->log_MessageByCode(-1); }},
        {"log_Message", [&] { cont->log_Message(QStringLiteral("m")); }},
        {"log_Exception_Ex", [&] { cont->log_Exception_Ex(other, QStringLiteral("m")); }},
    };
    for (const auto &[method, call] : cases) {
        SCOPED_TRACE(method);
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const EFDException &e) {
            const QString prefix = QStringLiteral("Exception in \"TErrContainer.%1\" metod: ").arg(method);
            EXPECT_TRUE(e.message().startsWith(prefix)) << e.what();
            // The message carries more text after the method's prefix.
            EXPECT_GT(e.message().size(), prefix.size());
        }
    }
    // with LogErrors on, the failure surfaces from the code setter, after the code is set
    cont->LogFile()->setLogErrors(true);
    EXPECT_THROW(cont->setLastErrorCode(-4), EFDException);
    // The code and its message are stored before the failing write throws.
    EXPECT_EQ(cont->LastErrorCode(), -4);
    EXPECT_EQ(cont->LastErrorMessage(), QStringLiteral("Close error"));
}

TEST_F(Container, UnsupportedCodePageRaisesAndKeepsTheOldLog)
{
    writeLog({QStringLiteral("keep me")});
    // The encoder does not support this code page, so the write throws. The old file's bytes stay
    // exactly as they were.
    cont->LogFile()->setCodePage(437);
    EXPECT_THROW(cont->log_Message(QStringLiteral("m")), EFDException);
    EXPECT_EQ(readBytes(logPath()), QByteArray("keep me\r\n"));
}

} // namespace
