// The INI reader/writer shared by the sniffer, the logo loader and the status descriptions.
#include "misc/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder, and path() always names settings.ini inside it, so
// writeFile, readFile and the TIniFile under test all work on the same file.
class IniFileTest : public ::testing::Test {
protected:
    // An assertion here stops the test before its body runs, so a folder that could not be created
    // is not mistaken for a reader or writer failure.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath(QStringLiteral("settings.ini")); }
    // The file is opened without the Text flag, so the bytes go to disk untranslated and each test
    // controls exactly which line endings and encodings the reader sees.
    void writeFile(const QByteArray &bytes) const
    {
        QFile f(path());
        // ASSERT in a void helper only returns from the helper; the calling test keeps running
        // with the failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns an empty array when the file cannot be opened, so a missing file never equals
    // non-empty expected content.
    QByteArray readFile() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed, so tests
    // never see each other's files.
    QTemporaryDir dir;
};

// Rewriting keeps every unrelated line byte for byte, and lookups ignore case, so "main" and
// "PORT" find "[Main]" and "Port=3". The changed key keeps its own spelling and place. A new key
// in an existing section goes after that section's last key, ahead of the blank line. A new
// section is added at the end of the file. Every line is written back with CRLF.
TEST_F(IniFileTest, RewriteKeepsCommentsUnknownKeysAndOrder)
{
    const QByteArray original = "; settings of the loader\r\n"
                                "[Main]\r\n"
                                "Port=3\r\n"
                                "Unknown.Key = something else\r\n"
                                "\r\n"
                                "[Other]\r\n"
                                "A=1\r\n";
    writeFile(original);
    {
        // The inner scope destroys the TIniFile before readFile runs, and UpdateFile is called
        // explicitly so its result can be checked.
        TIniFile ini(path());
        ini.WriteInteger(QStringLiteral("main"), QStringLiteral("PORT"), 7); // changed in place
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Speed"), QStringLiteral("115200"));
        // No "[New]" section exists yet, so the header and its key are appended after the last
        // line of the file.
        ini.WriteString(QStringLiteral("New"), QStringLiteral("x"), QStringLiteral("y"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(readFile(), QByteArray("; settings of the loader\r\n"
                                     "[Main]\r\n"
                                     "Port=7\r\n"
                                     "Unknown.Key = something else\r\n"
                                     "Speed=115200\r\n"
                                     "\r\n"
                                     "[Other]\r\n"
                                     "A=1\r\n"
                                     "[New]\r\n"
                                     "x=y\r\n"));
}

// Section and key names compare ignoring case, and blanks around a key or value are trimmed while
// inner blanks stay. A value wrapped in double quotes loses the quotes. A key with an empty value
// exists and reads as an empty string rather than the default. A missing key or a missing section
// returns the default.
TEST_F(IniFileTest, LookupIgnoresCaseAndBlanks)
{
    writeFile("[Header Settings]\nKey.One =  value with blanks  \nQuoted=\"a b\"\nEmpty=\n");
    const TIniFile ini(path());
    // loaded() is true here because the file existed when the constructor read it.
    EXPECT_TRUE(ini.loaded());
    EXPECT_EQ(ini.ReadString(QStringLiteral("header settings"), QStringLiteral("KEY.ONE"), QString()),
              QStringLiteral("value with blanks"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Header Settings"), QStringLiteral("quoted"), QString()),
              QStringLiteral("a b"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Header Settings"), QStringLiteral("Empty"), QStringLiteral("d")),
              QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Header Settings"), QStringLiteral("missing"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Nope"), QStringLiteral("Key.One"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("HEADER SETTINGS"), QStringLiteral("empty")));
    // Key names come back in file order and with the file's spelling, not the spelling used in the
    // query.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("header settings")),
              (QStringList{QStringLiteral("Key.One"), QStringLiteral("Quoted"), QStringLiteral("Empty")}));
}

// ReadInteger accepts decimal, negative and hex values with either a "$" or "0x" prefix, so "$1F"
// gives 31 and "0x10" gives 16. A value with trailing letters such as "12abc" returns the default
// -1, not 12. For ReadBool, "0" reads as false and "yes" is not understood.
TEST_F(IniFileTest, NumbersAndBooleans)
{
    writeFile("[S]\nd=42\nneg=-7\nhex1=$1F\nhex2=0x10\nbad=12abc\ntrue=1\nfalse=0\nword=yes\nbig=16756834\n");
    const TIniFile ini(path());
    const struct {
        const char *key;
        qint64 integer; // with default -1
        bool boolean;   // with default true
    } cases[] = {
        {"d", 42, true},   {"neg", -7, true},   {"hex1", 31, true}, {"hex2", 16, true},    {"bad", -1, true},
        {"true", 1, true}, {"false", 0, false}, {"word", -1, true}, {"missing", -1, true}, {"big", 16756834, true},
    };
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // Streaming c.key into the expectation labels any failure with the row that caused it.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), key, -1), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), key, true), c.boolean) << c.key;
    }
    // With the default flipped to false, "yes" gives false, which shows the row above only matched
    // because it fell back to its default.
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("word"), false));
}

// Writing to a file that does not exist yet creates the section as keys arrive, and booleans are
// written as 1 and 0. Strings are written verbatim, with no quoting or escaping of quotes, ';' or
// '='. CR and LF each become a blank ("a\r\nb" gives "a  b"), so a value stays on one line.
// Non-ASCII text is stored as UTF-8.
TEST_F(IniFileTest, WritesPlainValuesAndBooleansAsDigits)
{
    {
        TIniFile ini(path());
        EXPECT_FALSE(ini.loaded());
        ini.WriteBool(QStringLiteral("S"), QStringLiteral("on"), true);
        ini.WriteBool(QStringLiteral("S"), QStringLiteral("off"), false);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("path"), QStringLiteral("C:\\Velmar\\\"x\" ;y=z"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("two lines"), QStringLiteral("a\r\nb"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("name"), QStringLiteral("Đorđe Šćepanović"));
    } // the destructor saves what changed
    EXPECT_EQ(readFile(), QByteArray("[S]\r\non=1\r\noff=0\r\npath=C:\\Velmar\\\"x\" ;y=z\r\ntwo lines=a  b\r\n"
                                     "name=\xC4\x90or\xC4\x91"
                                     "e \xC5\xA0\xC4\x87"
                                     "epanovi\xC4\x87\r\n"));
    // The path value comes back whole, so the reader splits only at the first '=' and takes the
    // later ';' as part of the value.
    const TIniFile back(path());
    EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("path"), QString()),
              QStringLiteral("C:\\Velmar\\\"x\" ;y=z"));
    EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("name"), QString()),
              QStringLiteral("Đorđe Šćepanović"));
}

// A rewrite must keep the file's encoding: bytes of an eight-bit file are not re-encoded, and a
// UTF-8 byte-order mark stays in front. Apart from the edited value, the only change is that LF
// line ends become CRLF.
TEST_F(IniFileTest, RewriteKeepsTheFilesBytes)
{
    const struct {
        const char *what;
        QByteArray before;
        QByteArray after; // once N was set to 2
    } cases[] = {
        // Cyrillic in Windows-1251, as the Windows tool writes it.
        {"eight-bit file", "[Texts]\r\nTitle=\xCF\xF0\xE8\xEC\xE5\xF0\r\nN=1\r\n",
         "[Texts]\r\nTitle=\xCF\xF0\xE8\xEC\xE5\xF0\r\nN=2\r\n"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF[Texts]\nTitle=\xC5\xA0\nN=1\n",
         "\xEF\xBB\xBF[Texts]\r\nTitle=\xC5\xA0\r\nN=2\r\n"},
        // Found by fuzzing: the mark was dropped and the next three bytes
        // became the mark when the file was read again.
        {"eight-bit file beginning with the mark's bytes twice", "\xEF\xBB\xBF\xEF\xBB\xBF\xFF\r\n[Texts]\r\nN=1\r\n",
         "\xEF\xBB\xBF\xEF\xBB\xBF\xFF\r\n[Texts]\r\nN=2\r\n"},
    };
    // QFile opened WriteOnly truncates, so each case starts from its own bytes only.
    for (const auto &c : cases) {
        // SCOPED_TRACE adds the case name to every failure raised inside this loop body.
        SCOPED_TRACE(c.what);
        writeFile(c.before);
        {
            TIniFile ini(path());
            ini.WriteInteger(QStringLiteral("Texts"), QStringLiteral("N"), 2);
            ASSERT_TRUE(ini.UpdateFile());
        }
        EXPECT_EQ(readFile(), c.after);
        // Reading the rewritten file again checks that the preserved bytes still parse and that N
        // is 2.
        TIniFile again(path());
        EXPECT_EQ(again.ReadInteger(QStringLiteral("Texts"), QStringLiteral("N"), 0), 2);
    }
}

// DeleteKey and EraseSection match names ignoring case and take effect in memory at once, so
// ValueExists, SectionExists and ReadSections see them before saving. Saving drops the key line,
// and it drops the whole section including its header.
TEST_F(IniFileTest, DeleteAndErase)
{
    writeFile("[A]\nx=1\ny=2\n[B]\nz=3\n");
    TIniFile ini(path());
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
    ini.EraseSection(QStringLiteral("b"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("x")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("B")));
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("A")});
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(readFile(), QByteArray("[A]\r\ny=2\r\n"));
}

// UpdateFile reports false when the file cannot be created. The folder existed when the TIniFile
// was made and has a pending change, then it is replaced by a regular file of the same name, so
// nothing can be created below it.
TEST_F(IniFileTest, UnwritableFileReportsFailure)
{
    const QString sub = dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(sub));
    TIniFile ini(sub + QStringLiteral("/settings.ini"));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"));
    ASSERT_TRUE(QDir(sub).removeRecursively());
    // A file where the folder was: nothing can be created below it.
    QFile blocker(sub);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(ini.UpdateFile());
}

} // namespace
