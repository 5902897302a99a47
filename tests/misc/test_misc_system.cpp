/*
 * Unit tests for the system-facing parts of TFDMisc: message boxes, timed sleeping, running
 * programs and documents, child processes, version data, folders, daylight-saving checks, password
 * scores and shared format settings. Dialogs and event pumping go through injected fakes, so each
 * test can count exactly what was shown or pumped. Files, scripts and FIFOs are created in
 * QTemporaryDir folders, which are removed when each test ends. One test constructs its own
 * QCoreApplication, so a queued timer can prove that events are processed while a program is
 * awaited.
 */
#include "misc/FormatSettings.h"
#include "misc/TFDMisc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records every box; questions answer with `answer`, or throw when `fail` is set.
struct RecordingDialogs : IDialogs {
    struct Box {
        QString kind, caption, text;
        bool defaultYes = false;
    };
    // Every call appends here in call order, so tests can check both how many boxes appeared and
    // what kind, caption and text each had.
    QList<Box> boxes;
    bool answer = true;
    bool fail = false;
    void alert(const QString &caption, const QString &text) override { boxes.append({u"alert"_qs, caption, text}); }
    void info(const QString &caption, const QString &text) override { boxes.append({u"info"_qs, caption, text}); }
    bool question(const QString &caption, const QString &text, bool defaultYes) override
    {
        // The box is recorded before the throw, so a question that fails still counts as exactly
        // one shown box, as the defaults test asserts.
        boxes.append({u"question"_qs, caption, text, defaultYes});
        if (fail)
            throw std::runtime_error("no screen");
        return answer;
    }
};

// Counts each event-processing request, which shows how many passes a sleep made.
struct CountingPump : IMessagePump {
    int calls = 0;
    void processEvents() override { ++calls; }
};

// Creates any missing parent folders first, so callers can write into nested paths such as
// sub/deeper/d.txt in a single call.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// An unreadable or missing file yields an empty array, so a content check fails cleanly instead of
// stopping the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Prepends a shell interpreter line and a final newline, and gives the owner read, write and
// execute rights so the script can be started directly by path.
QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// Only three boxes are expected from five calls: the two calls that pass question button types to
// myAlert and myInformation produce no box. An empty caption falls back to the caption set with
// setmyMessagesCaption.
TEST(MiscDialogs, CaptionRuleAndBoxTypes)
{
    TFDMisc misc;
    RecordingDialogs dialogs;
    misc.setDialogs(&dialogs);
    misc.setmyMessagesCaption(QStringLiteral("Import tool"));

    misc.myAlert(QStringLiteral("a"), QStringLiteral("Own caption"), inf_OkBtn);
    misc.myAlert(QStringLiteral("not shown"), QString(), qstn_YesNo_FBtn);
    misc.myInformation(QStringLiteral("not shown"), QString(), qstn_YesNo_SBtn);
    misc.show_MyAlert(QStringLiteral("b"));
    misc.show_MyInfo(QStringLiteral("c"));
    // Index 0 is the call with its own caption, index 1 is show_MyAlert and index 2 is
    // show_MyInfo, so the question-typed calls left no entry between them.
    ASSERT_EQ(dialogs.boxes.size(), 3);
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Own caption"));
    EXPECT_EQ(dialogs.boxes[1].kind, QStringLiteral("alert"));
    EXPECT_EQ(dialogs.boxes[1].caption, QStringLiteral("Import tool"));
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("b"));
    EXPECT_EQ(dialogs.boxes[2].kind, QStringLiteral("info"));
    EXPECT_EQ(dialogs.boxes[2].caption, QStringLiteral("Import tool"));
}

TEST(MiscDialogs, QuestionsAndTheirDefaults)
{
    TFDMisc misc;
    RecordingDialogs dialogs;
    misc.setDialogs(&dialogs);
    struct Case {
        bool answer;
        bool fail;
        bool defaultYes;
        bool expected;
    };
    // Each row is answer, fail, defaultYes and expected result; both default directions are tried
    // with a Yes answer, a No answer and a throwing dialog.
    const Case cases[] = {
        {true, false, false, true}, {false, false, false, false},
        {true, false, true, true},  {false, false, true, false},
        {true, true, false, false}, {true, true, true, false}, // a failed box is not a Yes
    };
    for (const auto &c : cases) {
        dialogs.boxes.clear();
        dialogs.answer = c.answer;
        dialogs.fail = c.fail;
        // The Def_Yes and Def_No helpers differ only in the default they pass, which the check on
        // defaultYes below confirms.
        const bool result = c.defaultYes ? misc.show_MyQuestion_Def_Yes(QStringLiteral("Delete?"))
                                         : misc.show_MyQuestion_Def_No(QStringLiteral("Delete?"));
        EXPECT_EQ(result, c.expected);
        ASSERT_EQ(dialogs.boxes.size(), 1);
        EXPECT_EQ(dialogs.boxes[0].defaultYes, c.defaultYes);
    }
    dialogs.fail = false;
    dialogs.answer = false;
    // myQuestion maps the boolean answer to kIdYes or kIdNo, while myQuestion_Boolean returns it
    // directly.
    EXPECT_EQ(misc.myQuestion(QStringLiteral("q"), QString(), qstn_YesNo_FBtn), kIdNo);
    dialogs.answer = true;
    EXPECT_EQ(misc.myQuestion(QStringLiteral("q"), QString(), inf_OkBtn), kIdYes);
    EXPECT_FALSE(dialogs.boxes.last().defaultYes); // any type but the first one defaults to No
    EXPECT_TRUE(misc.myQuestion_Boolean(QStringLiteral("q"), QString(), qstn_YesNo_SBtn));

    TFDMisc alone; // no dialog interface: nothing shown, never a Yes
    alone.show_MyAlert(QStringLiteral("x"));
    EXPECT_EQ(alone.myQuestion(QStringLiteral("q"), QString(), qstn_YesNo_FBtn), 0);
    EXPECT_FALSE(alone.show_MyQuestion_Def_Yes(QStringLiteral("q")));
    EXPECT_FALSE(alone.myQuestion_Boolean(QStringLiteral("q"), QString(), qstn_YesNo_FBtn));
}

// A request of 2050 ms is run as 21 passes of 100 ms, and each pass pumps events once. The
// callback reports elapsed time once per full second, so the second and twentieth passes give the
// values 1000 and 2000.
TEST(MiscSleep, PassesOfAHundredMillisecondsWithASecondEvent)
{
    TFDMisc misc;
    CountingPump pump;
    misc.setMessagePump(&pump);
    QList<quint32> events;
    misc.setOnWaitSleepFor([&](TFDMisc *sender, quint32 elapsed) {
        EXPECT_EQ(sender, &misc);
        events.append(elapsed);
    });
    QElapsedTimer timer;
    timer.start();
    misc.sleep_ForMSec(2050); // rounds up to 2100
    const qint64 took = timer.elapsed();
    // The upper bound of 4000 ms leaves room for a slow machine while still catching a sleep that
    // overran by a whole cycle.
    EXPECT_GE(took, 2100);
    EXPECT_LT(took, 4000);
    EXPECT_EQ(events, (QList<quint32>{1000, 2000}));
    EXPECT_EQ(pump.calls, 21);

    pump.calls = 0;
    timer.restart();
    misc.sleep_ForMSec(0); // at least one pass
    EXPECT_GE(timer.elapsed(), 100);
    EXPECT_EQ(pump.calls, 1);
}

// Each row is run twice, first without and then with waiting, and both runs must fail and show one
// alert. That gives two boxes per row, and the first box must hold the message for the row's code
// in the row's language.
TEST(MiscShell, FailuresAreShownAndReportedInEitherLanguage)
{
    QTemporaryDir dir;
    TFDMisc misc;
    RecordingDialogs dialogs;
    misc.setDialogs(&dialogs);
    struct Case {
        QString operation, file, folder;
        bool bulgarian;
        int code;
    };
    // A missing file expects code 2 and a missing folder code 3, whether the folder is part of the
    // file name or given separately. Printing a folder expects code 31, and an empty file name
    // counts as missing.
    const Case cases[] = {
        {u"open"_qs, dir.filePath(u"missing.txt"_qs), QString(), false, 2},
        {u"open"_qs, dir.filePath(u"missing.txt"_qs), QString(), true, 2},
        {u"open"_qs, dir.filePath(u"no/such/folder/x.txt"_qs), QString(), false, 3},
        {u"open"_qs, u"x.txt"_qs, dir.filePath(u"nowhere"_qs), true, 3},
        {u"print"_qs, dir.path(), QString(), false, 31},
        {u"open"_qs, QString(), QString(), false, 2},
    };
    for (const auto &c : cases) {
        dialogs.boxes.clear();
        for (const bool wait : {false, true}) {
            EXPECT_FALSE(misc.myShellExecute(0, c.operation, c.file, QString(), c.folder, 1, c.bulgarian, wait))
                << c.file.toStdString();
        }
        ASSERT_EQ(dialogs.boxes.size(), 2);
        EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("alert"));
        EXPECT_EQ(dialogs.boxes[0].text, TFDMisc::shellErrorText(c.code, c.bulgarian)) << c.file.toStdString();
    }
    EXPECT_EQ(TFDMisc::shellErrorText(2, true), QStringLiteral("Файлът, който се опитвате да стартирате - липсва."));
    // Code 26 gives English text even when Bulgarian is requested, while codes 42 and 1 give no
    // text in either case.
    EXPECT_EQ(TFDMisc::shellErrorText(26, true), QStringLiteral("A sharing violation occurred."));
    EXPECT_TRUE(TFDMisc::shellErrorText(42, false).isEmpty());
    EXPECT_TRUE(TFDMisc::shellErrorText(1, false).isEmpty());
}

// The script prints its first two arguments to ran.txt in its working folder and exits with 3. The
// call still returns true, so a non-zero exit status is not reported as a failure.
TEST(MiscShell, RunsProgramsAndOpensDocuments)
{
    QTemporaryDir dir;
    TFDMisc misc;
    RecordingDialogs dialogs;
    misc.setDialogs(&dialogs);
    // A program is run with its parameters in the given folder; waiting returns after it ended.
    const QString script = writeScript(dir, u"tool.sh"_qs, "echo \"$1|$2\" > \"$PWD/ran.txt\"; exit 3");
    QDir().mkpath(dir.filePath(u"work"_qs));
    // The parameter string is split as a shell would split it, so the quoted "two words" reaches
    // the script as a single argument.
    EXPECT_TRUE(
        misc.myShellExecute(0, u"open"_qs, script, u"one \"two words\""_qs, dir.filePath(u"work"_qs), 1, false, true));
    EXPECT_EQ(readFile(dir.filePath(u"work/ran.txt"_qs)), QByteArray("one|two words\n"));
    // A name relative to the given folder.
    EXPECT_TRUE(misc.myShellExecute(0, QString(), u"tool.sh"_qs, u"a b"_qs, dir.path(), 1, false, true));
    EXPECT_EQ(readFile(dir.filePath(u"ran.txt"_qs)), QByteArray("a|b\n"));
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    // A document goes to the desktop's default handler.
    const QString document = dir.filePath(u"readme.txt"_qs);
    writeFile(document, "hello");
    // Opening a document is checked only on a machine without xdg-open, where the call must fail
    // with code 31. With an opener present, a real application could start, so that case is left
    // unchecked.
    const bool haveOpener = !QStandardPaths::findExecutable(u"xdg-open"_qs).isEmpty();
    if (!haveOpener) {
        EXPECT_FALSE(misc.myShellExecute(0, u"open"_qs, document, QString(), QString(), 1, false, false));
        ASSERT_EQ(dialogs.boxes.size(), 1);
        EXPECT_EQ(dialogs.boxes[0].text, TFDMisc::shellErrorText(31, false));
    }
}

// A FIFO lets the child report its working folder without the test polling for a file. The reader
// is opened without blocking before the child starts, because a shell opening a FIFO for writing
// waits until a reader exists.
TEST(MiscProcesses, StartInItsOwnGroupAndTerminate)
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(u"pwd.fifo"_qs));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    TProcessInformation pi;
    // The command string is split like shell arguments, so the quoted script reaches sh as a
    // single -c argument. exec then replaces the shell with sleep, so the process id in pi belongs
    // to the sleeping program.
    ASSERT_TRUE(TFDMisc::startNewProcess(u"/bin/sh"_qs, u"-c \"pwd > pwd.fifo; exec sleep 30\""_qs, dir.path(), pi));
    EXPECT_GT(pi.dwProcessId, 0);
    EXPECT_EQ(getpgid(static_cast<pid_t>(pi.dwProcessId)), pi.dwProcessId); // leader of its own group

    pollfd p{reader, POLLIN, 0};
    // Waiting up to ten seconds for readable data keeps the test from hanging if the child never
    // writes.
    ASSERT_EQ(poll(&p, 1, 10000), 1) << "the child did not write its folder";
    char buffer[4096] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer - 1);
    ::close(reader);
    ASSERT_GT(n, 0);
    // Both paths are canonicalised, because the temporary folder may lie behind a symbolic link
    // and pwd may print either form.
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(buffer, n).trimmed()).canonicalFilePath(),
              QFileInfo(dir.path()).canonicalFilePath());

    const qint64 pid = pi.dwProcessId;
    // A successful terminate clears dwProcessId, so a second call on the same record finds nothing
    // to stop and returns false.
    EXPECT_TRUE(TFDMisc::terminateProcess(pi));
    EXPECT_EQ(pi.dwProcessId, 0);
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0); // gone and reaped
    EXPECT_FALSE(TFDMisc::terminateProcess(pi));

    TProcessInformation none;
    // A program that cannot be started leaves the process id at 0.
    EXPECT_FALSE(TFDMisc::startNewProcess(dir.filePath(u"no-such-program"_qs), QString(), QString(), none));
    EXPECT_EQ(none.dwProcessId, 0);
}

TEST(MiscVersions, BuildVersionAndVersionResources)
{
    QString major, minor, revision, build;
    // The four parts are returned separately and joined with dots, and the result must start with
    // the build's QN_VERSION string.
    const QString version = TFDMisc::get_AppVersionInfo(major, minor, revision, build);
    EXPECT_EQ(version, QStringList({major, minor, revision, build}).join(u'.'));
    EXPECT_TRUE(version.startsWith(QStringLiteral(QN_VERSION)));

    QTemporaryDir dir;
    EXPECT_TRUE(TFDMisc::get_VersionInfo_ForFile(dir.filePath(u"missing.exe"_qs)).isEmpty());
    const QString plain = dir.filePath(u"plain.bin"_qs);
    writeFile(plain, "no version data here");
    EXPECT_EQ(TFDMisc::get_VersionInfo_ForFile(plain), QStringLiteral("0.0.0.0"));

    // A version resource as a Windows program carries it: the fixed part
    // (2.5.17.300) followed by a string table with the file description.
    QByteArray res(64, '\x90');
    // Values are written little-endian, low byte first, as in the resource layout being imitated.
    auto put16 = [&](quint16 v) { res.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xFFFF)), put16(quint16(v >> 16)); };
    put32(0xFEEF04BDu);
    put32(0x00010000u);
    // Each word pair packs two parts, upper half first: (2 << 16) | 5 gives 2.5 and (17 << 16) |
    // 300 gives 17.300. The 64 filler bytes in front mean the reader must find the block rather
    // than assume it starts the file.
    put32((2u << 16) | 5u);
    put32((17u << 16) | 300u);
    // Zero bytes fill the rest of the fixed part after the two version words.
    res.append(QByteArray(36, '\0'));
    const QString description = QStringLiteral("Shop tool");
    put16(0);                               // wLength (unused here)
    put16(quint16(description.size() + 1)); // value length in characters
    put16(1);                               // text value
    for (QChar c : QStringLiteral("FileDescription"))
        put16(c.unicode());
    put16(0);
    // Pads the absolute offset to a multiple of four before the value. The key ends at 64 + 16 +
    // 36 + 6 + 32 = 154, so two bytes are added and the value starts at 156.
    while (res.size() % 4)
        res.append('\0');
    for (QChar c : description)
        put16(c.unicode());
    put16(0);
    const QString exe = dir.filePath(u"shop.exe"_qs);
    writeFile(exe, res);
    EXPECT_EQ(TFDMisc::get_VersionInfo_ForFile(exe), QStringLiteral("2.5.17.300"));
    int a = -1, b = -1, c = -1, d = -1;
    QString text, md5;
    // The long form also returns the four numbers, the description text and the file's MD5 hash,
    // which must equal md5File on the same file.
    EXPECT_EQ(TFDMisc::get_VersionInfo_ForFile(exe, a, b, c, d, text, md5), QStringLiteral("2.5.17.300"));
    EXPECT_EQ((QList<int>{a, b, c, d}), (QList<int>{2, 5, 17, 300}));
    EXPECT_EQ(text, description);
    EXPECT_EQ(md5, TFDMisc::md5File(exe));
    // For a missing file, every out parameter is reset to zero or empty, even though each held a
    // value before the call.
    EXPECT_TRUE(TFDMisc::get_VersionInfo_ForFile(dir.filePath(u"missing"_qs), a, b, c, d, text, md5).isEmpty());
    EXPECT_EQ((QList<int>{a, b, c, d}), (QList<int>{0, 0, 0, 0}));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(md5.isEmpty());
}

TEST(MiscFolders, DelimitersAndCreation)
{
    struct Case {
        QString path, expected;
    };
    // A null or blank path becomes "./", and a trailing slash is added only when one is missing.
    const Case cases[] = {
        {QString(), u"./"_qs},      {u"   "_qs, u"./"_qs},           {u"/tmp"_qs, u"/tmp/"_qs},
        {u"/tmp/"_qs, u"/tmp/"_qs}, {u"rel/dir"_qs, u"rel/dir/"_qs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFDMisc::checkForPathDelimiter(c.path), c.expected) << c.path.toStdString();

    QTemporaryDir dir;
    // Creates every missing level. Asking again for a folder that already exists still succeeds.
    EXPECT_TRUE(TFDMisc::force_ThisFolder(dir.filePath(u"a/b/c"_qs)));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"a/b/c"_qs)).isDir());
    EXPECT_TRUE(TFDMisc::force_ThisFolder(dir.filePath(u"a/b/c"_qs)));
    writeFile(dir.filePath(u"file"_qs), "x");
    // A path that runs through an ordinary file cannot be created, and neither can an empty path.
    EXPECT_FALSE(TFDMisc::force_ThisFolder(dir.filePath(u"file/sub"_qs)));
    EXPECT_FALSE(TFDMisc::force_ThisFolder(QString()));

    TFDMisc misc;
    // Before any set_ call, LogFolder is "./".
    EXPECT_EQ(misc.LogFolder(), QStringLiteral("./"));
    EXPECT_TRUE(misc.set_LogFolder(dir.path(), u"Log"_qs));
    EXPECT_EQ(misc.LogFolder(), dir.path() + u"/Log/"_qs);
    EXPECT_TRUE(QFileInfo(misc.LogFolder()).isDir());
    EXPECT_FALSE(misc.set_LogFolder(dir.filePath(u"file"_qs), u"Log"_qs)); // cannot be created
    EXPECT_EQ(misc.LogFolder(), dir.path() + u"/Log/"_qs);
    // A blank sub-folder name leaves the base folder on its own, and the base's own trailing slash
    // is not doubled.
    EXPECT_TRUE(misc.set_SettingsFolder(dir.filePath(u"settings/"_qs), u"  "_qs));
    EXPECT_EQ(misc.SettingsFolder(), dir.path() + u"/settings/"_qs);
    // A sub-folder name that already ends in a slash is not given a second one.
    EXPECT_TRUE(misc.set_PersonalFolder(dir.path(), u"me/"_qs));
    EXPECT_EQ(misc.PersonalFolder(), dir.path() + u"/me/"_qs);

    // GetApplicationFolder returns an existing folder ending in a slash, and ApplicationFolder
    // afterwards returns the same value.
    const QString appFolder = misc.GetApplicationFolder();
    EXPECT_TRUE(appFolder.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(appFolder).isDir());
    EXPECT_EQ(misc.ApplicationFolder(), appFolder);
}

TEST(MiscFolders, CopyAllFromTo)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(u"src"_qs);
    writeFile(src + u"/a.txt"_qs, "a");
    writeFile(src + u"/b.bin"_qs, "b");
    writeFile(src + u"/README"_qs, "r");
    writeFile(src + u"/sub/c.txt"_qs, "c");
    writeFile(src + u"/sub/deeper/d.txt"_qs, "d");
    const QString dst = dir.filePath(u"dst"_qs);
    writeFile(dst + u"/a.txt"_qs, "old");

    // Matching files are taken from every level of the source but all land directly in the
    // destination. An existing a.txt there is replaced.
    TFDMisc::copy_AllFromTo(src, dst, u"*.txt"_qs);
    QStringList copied = QDir(dst).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(copied, (QStringList{u"a.txt"_qs, u"c.txt"_qs, u"d.txt"_qs})); // flattened, sub-folders not recreated
    EXPECT_EQ(readFile(dst + u"/a.txt"_qs), QByteArray("a"));                // overwritten
    EXPECT_FALSE(QFileInfo::exists(dst + u"/sub"_qs));

    const QString all = dir.filePath(u"all"_qs);
    TFDMisc::copy_AllFromTo(src, all, u" "_qs); // a blank mask is every file, with or without a dot
    copied = QDir(all).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(copied, (QStringList{u"README"_qs, u"a.txt"_qs, u"b.bin"_qs, u"c.txt"_qs, u"d.txt"_qs}));

    writeFile(dir.filePath(u"blocker"_qs), "x");
    // A destination that cannot be created, here because it would lie inside a file, raises
    // EInOutError. A missing source copies nothing and raises nothing.
    EXPECT_THROW(TFDMisc::copy_AllFromTo(src, dir.filePath(u"blocker/inside"_qs), u"*.*"_qs), EInOutError);
    EXPECT_NO_THROW(TFDMisc::copy_AllFromTo(dir.filePath(u"missing"_qs), dst, QString()));
}

TEST(MiscFolders, DeleteFilesFromDir)
{
    QTemporaryDir dir;
    const QString d = dir.filePath(u"d"_qs);
    writeFile(d + u"/a.log"_qs, "1");
    writeFile(d + u"/b.txt"_qs, "2");
    writeFile(d + u"/old.log/inner.txt"_qs, "3"); // a folder matching the mask
    writeFile(d + u"/keep/x.log"_qs, "4");

    // The first call has the sub-folder flag false and the last flag true. It removes only
    // matching files at the top level, so the folder old.log and keep/x.log remain.
    TFDMisc::delete_FilesFromDir(d, u"*.log"_qs, false, true);
    EXPECT_FALSE(QFileInfo::exists(d + u"/a.log"_qs));
    EXPECT_TRUE(QFileInfo::exists(d + u"/b.txt"_qs));
    EXPECT_TRUE(QFileInfo::exists(d + u"/old.log/inner.txt"_qs)); // only files without DeleteSubDirs
    EXPECT_TRUE(QFileInfo::exists(d + u"/keep/x.log"_qs));

    // With the sub-folder flag true, the matching folder old.log is removed with its contents, and
    // a trailing slash on the folder is accepted. keep/x.log survives, so files inside folders
    // that do not match are left alone.
    TFDMisc::delete_FilesFromDir(d + u"/"_qs, u"*.log"_qs, true, false);
    EXPECT_FALSE(QFileInfo::exists(d + u"/old.log"_qs));
    EXPECT_TRUE(QFileInfo::exists(d + u"/keep/x.log"_qs));

    // A blank folder never means the current or the root folder.
    const QString before = QDir::currentPath();
    // Making d the current folder means that a blank path taken as the current folder would have
    // deleted b.txt. That gives the check below something to catch.
    ASSERT_TRUE(QDir::setCurrent(d));
    TFDMisc::delete_FilesFromDir(QString(), u"*.*"_qs, true, true);
    TFDMisc::delete_FilesFromDir(u"  "_qs, u"*.*"_qs, true, true);
    QDir::setCurrent(before);
    EXPECT_TRUE(QFileInfo::exists(d + u"/b.txt"_qs));
    EXPECT_TRUE(QFileInfo::exists(d + u"/keep/x.log"_qs));
}

// The fixed rule treats summer time as starting at 03:00 on the last Sunday of March and ending at
// 04:00 on the last Sunday of October. The boundaries are checked to the second, and in 2021 to
// the millisecond. An invalid QDateTime never counts as summer.
TEST(MiscDst, FixedRuleBoundaries)
{
    struct Case {
        QDateTime when;
        bool summer;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 31), QTime(2, 59, 59)), false}, // last Sunday of March
        {QDateTime(QDate(2024, 3, 31), QTime(3, 0, 0)), true},
        {QDateTime(QDate(2024, 10, 27), QTime(3, 59, 59)), true}, // last Sunday of October
        {QDateTime(QDate(2024, 10, 27), QTime(4, 0, 0)), false},
        {QDateTime(QDate(2021, 3, 28), QTime(3, 0, 0)), true},
        {QDateTime(QDate(2021, 3, 27), QTime(12, 0, 0)), false},
        {QDateTime(QDate(2021, 10, 31), QTime(3, 59, 59, 999)), true},
        {QDateTime(QDate(2021, 11, 1), QTime(0, 0, 0)), false},
        {QDateTime(QDate(2023, 7, 1), QTime(12, 0)), true},
        {QDateTime(QDate(2023, 1, 1), QTime(12, 0)), false},
        {QDateTime(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFDMisc::itIs_SummerDTFor(c.when), c.summer) << c.when.toString(Qt::ISODateWithMs).toStdString();
}

TEST(MiscDst, SystemZoneData)
{
    const QTimeZone belgrade("Europe/Belgrade");
    ASSERT_TRUE(belgrade.isValid()) << "time-zone data missing";
    const QTimeZone utc(QTimeZone::utc());
    struct Case {
        // The zones are held by reference, which is fine only because belgrade and utc are
        // declared above and outlive the array.
        const QTimeZone &zone;
        QDateTime utcMoment;
        TDSTPeriod expected;
    };
    // For Belgrade the moments are UTC, so 01:00 UTC is exactly the switch. UTC has no daylight
    // rules, so its rows follow the fixed rule on the UTC clock. A null moment gives tzi_Unknown
    // rather than a guess.
    const Case cases[] = {
        // Belgrade switches at 01:00 UTC on the last Sundays.
        {belgrade, QDateTime(QDate(2024, 3, 31), QTime(0, 59, 59), Qt::UTC), tzi_NotDST},
        {belgrade, QDateTime(QDate(2024, 3, 31), QTime(1, 0, 0), Qt::UTC), tzi_DST},
        {belgrade, QDateTime(QDate(2024, 10, 27), QTime(0, 59, 59), Qt::UTC), tzi_DST},
        {belgrade, QDateTime(QDate(2024, 10, 27), QTime(1, 0, 0), Qt::UTC), tzi_NotDST},
        // A zone without daylight rules falls back to the fixed rule on its own clock.
        {utc, QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC), tzi_DST},
        {utc, QDateTime(QDate(2024, 3, 31), QTime(2, 59), Qt::UTC), tzi_NotDST},
        {utc, QDateTime(), tzi_Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFDMisc::dstPeriodIn(c.zone, c.utcMoment), c.expected)
            << c.zone.id().toStdString() << " " << c.utcMoment.toString(Qt::ISODate).toStdString();
    // The current answer depends on the date the test runs, so only its range is checked: it must
    // never be tzi_Unknown.
    const TDSTPeriod now = TFDMisc::askWindowsForDST();
    EXPECT_TRUE(now == tzi_DST || now == tzi_NotDST);
}

TEST(MiscPasswords, Scores)
{
    struct Case {
        const char16_t *password;
        TPasswordScore score;
    };
    // Input is trimmed first, and anything shorter than six characters stays at ps_VeryWeak. From
    // six characters on, each kind of character raises the score: abcdef is VeryWeak, adding a
    // digit makes it Weak, then a capital Medium, then # Strong. Length raises it too, since
    // abcdefgh is already Weak.
    const Case cases[] = {
        {u"", ps_Blank},
        {u"   ", ps_Blank},
        {u"abc12", ps_VeryWeak},     // shorter than 6: no more points
        {u"  Ab1#x  ", ps_VeryWeak}, // trimmed to 5 characters
        {u"abcdef", ps_VeryWeak},
        {u"abcde1", ps_Weak},
        {u"abcDe1", ps_Medium},
        {u"abcDe1#", ps_Strong},
        {u"abcdefgh", ps_Weak},
        {u"abcdefgh1", ps_Medium},
        {u"abcdefghijkl", ps_Medium},
        {u"Abcdefgh1#", ps_VeryStrong},   // 5
        {u"Abcdefgh12#x", ps_VeryStrong}, // 6 is still the top score
        {u"Value1", ps_Strong},           // the capital V counts as a special character
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFDMisc::check_PasswordStrength(QString::fromUtf16(c.password)), c.score)
            << QString::fromUtf16(c.password).toStdString();
}

TEST(MiscFormats, SetLocalShitsChangesTheSharedSettings)
{
    // The guard puts the shared format settings back when the test ends, so the changed separators
    // do not leak into other tests.
    TFormatSettingsGuard restore;
    // The arguments here are the date separator, time separator, decimal separator, short date,
    // short time, long date and long time formats. The expected output below uses / between date
    // parts and - between time parts.
    EXPECT_TRUE(
        TFDMisc::set_LocalShits(u'/', u'-', u',', u"yyyy/mm/dd"_qs, u"hh:nn"_qs, u"dddddd"_qs, u"hh:nn:ss:zzz"_qs));
    const TFormatSettings &fs = TFormatSettings::instance();
    EXPECT_EQ(fs.DecimalSeparator(), u',');
    EXPECT_EQ(fs.ShortTimeFormat(), QStringLiteral("hh:nn"));
    EXPECT_EQ(fs.LongDateFormat(), QStringLiteral("dddddd"));
    // The long time format, with - as the time separator, gives 14-05-09-007 for 14:05:09.007.
    EXPECT_EQ(dateTimeToStr(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9, 7))),
              QStringLiteral("2024/03/07 14-05-09-007"));
}

TEST(MiscShell, WaitingKeepsTheApplicationResponsive)
{
    // argc is a variable of this function, so it outlives app, as QCoreApplication requires.
    int argc = 1;
    char name[] = "tests_misc";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TFDMisc misc;
    RecordingDialogs dialogs;
    misc.setDialogs(&dialogs);
    const QString script = writeScript(dir, u"slow.sh"_qs, "sleep 0.5; echo done > \"$PWD/slow.txt\"");
    bool timerFired = false;
    // The timer is due after 50 ms, while the script runs for about 500 ms. It can fire only if
    // the wait processes events while the program is still running.
    QTimer::singleShot(50, &app, [&] { timerFired = true; });
    EXPECT_TRUE(misc.myShellExecute(0, u"open"_qs, script, QString(), dir.path(), 1, false, true));
    EXPECT_TRUE(timerFired) << "events were not processed while waiting";
    EXPECT_EQ(readFile(dir.filePath(u"slow.txt"_qs)), QByteArray("done\n")); // returned after the program ended
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}
