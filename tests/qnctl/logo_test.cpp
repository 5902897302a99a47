// qnctl load-logo, delete-logo and save-logo against the virtual register
// running as a child process on a pseudo-terminal.
#include "logo/LogoImage.h"
#include "support/ChildProcesses.h"
#include "support/TestFiles.h"
#include "support/ToolFolders.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <vector>

namespace {

using qntest::Outcome;
using qntest::readAll;
using qntest::RegisterProcess;
using qntest::runQnctl;

// The virtual register; its stored logo is read from the file at start and
// every completed upload is written back to it.
std::unique_ptr<RegisterProcess> startRegister(const QString &logoFile, const QStringList &more = {})
{
    // The same file is given to --logo and --save-logo, so after a completed upload the test can
    // read the register's logo from stored. Extra arguments are appended after these.
    return std::make_unique<RegisterProcess>(
        QStringList{QStringLiteral("--logo"), logoFile, QStringLiteral("--save-logo"), logoFile} + more);
}

// The last line a run printed on stderr.
QString lastLine(const QString &text)
{
    // Empty pieces are dropped, so a trailing newline does not make the last line empty. With no
    // output the result is an empty string.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

// Members are built in declaration order, so dir exists before folders uses its path. reg is
// declared last, so it is destroyed first, before dir.
class QnctlLogo : public ::testing::Test {
protected:
    QTemporaryDir dir;
    qntest::ToolFolders folders{dir.path()};
    QString work;       // the current folder of every run: nothing may appear in it
    QString stored;     // the register's logo file
    QByteArray initial; // what it holds at start: a small black square
    std::unique_ptr<RegisterProcess> reg;

    // The stored logo is made with the same monoBitmap encoding the tool reads, so initial can be
    // compared byte for byte after runs that must leave it alone.
    void SetUp() override
    {
        work = dir.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(work));
        stored = dir.filePath(QStringLiteral("register-logo.bmp"));
        QImage square(8, 8, QImage::Format_RGB32);
        square.fill(Qt::black);
        initial = logo::monoBitmap(square);
        ASSERT_NO_FATAL_FAILURE(qntest::writeFile(stored, initial));
        reg = startRegister(stored);
        ASSERT_FALSE(reg->path().isEmpty());
    }

    // Each prepend goes to the front, so three calls in reverse give --quiet --port <path>
    // followed by the caller's arguments. For example, {"delete-logo"} becomes --quiet --port
    // <pty> delete-logo, run in work.
    Outcome run(QStringList args)
    {
        args.prepend(reg->path());
        args.prepend(QStringLiteral("--port"));
        args.prepend(QStringLiteral("--quiet"));
        return runQnctl(args, work);
    }
    // A run with another port (none: a path that does not exist).
    Outcome runWithout(QStringList args)
    {
        // The port is a path inside dir that is never created, so every run here fails at opening
        // the port unless an earlier check stops it.
        return runQnctl(QStringList{QStringLiteral("--quiet"), QStringLiteral("--port"),
                                    dir.filePath(QStringLiteral("no-such-port"))} +
                            args,
                        work);
    }
    // Used after runs to show that no file, temporary or final, was written to the current folder.
    bool workIsEmpty() const { return QDir(work).isEmpty(); }

    // A picture file; mono: 1 bit per pixel as the register wants it,
    // otherwise Qt's 24-bit bitmap.
    QString bitmap(const QString &name, int width, int height, bool mono = false)
    {
        // One black pixel per row at x = (3·y) mod width, so the picture is not uniform and a
        // round trip proves its content. At width 100, row 40 is marked at x 20.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < height; ++y)
            image.setPixel((y * 3) % width, y, qRgb(0, 0, 0));
        const QString path = dir.filePath(name);
        if (mono)
            logo::saveMonoBitmap(image, path);
        else
            image.save(path, "BMP");
        return path;
    }
};

TEST_F(QnctlLogo, LoadSendsTheFileAsItIs)
{
    // 384 × 120 is the largest size accepted: the next test refuses one more column or row.
    const QString file = bitmap(QStringLiteral("logo.bmp"), 384, 120, true);
    const Outcome r = run({QStringLiteral("load-logo"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The outcome goes where the article commands print theirs; stdout stays empty.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Image size: 384 x 120"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Logo loaded."))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    // The stored logo must equal the file byte for byte: a 1-bit bitmap is sent unchanged, not
    // re-encoded.
    EXPECT_EQ(readAll(stored), readAll(file));
    EXPECT_TRUE(QFile::exists(folders.settingsFile()));
    EXPECT_TRUE(workIsEmpty());
}

TEST_F(QnctlLogo, TooLargePictureIsNotSent)
{
    // Each size goes one pixel over a limit. The 24-bit picture is refused for its size, as "Wrong
    // size.", and the stored logo stays the first one.
    for (auto [w, h] : {std::pair{385, 120}, std::pair{384, 121}}) {
        const QString file = bitmap(QStringLiteral("big.bmp"), w, h);
        const Outcome r = run({QStringLiteral("load-logo"), file});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Image size: %1 x %2").arg(w).arg(h))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Wrong size."))) << r.err.toStdString();
        EXPECT_EQ(readAll(stored), initial);
    }
}

TEST_F(QnctlLogo, PicturesTheRegisterWouldRefuseAreRefusedBeforeConnecting)
{
    // No register on the port: the file's refusal comes first, alone.
    QImage picture(384, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    auto encoded = [&](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    };
    // The mono encoding must be 5822 bytes, the same size the white logo has below. The truncated
    // cases take the first 3000 of these bytes.
    const QByteArray mono = readAll(bitmap(QStringLiteral("mono.bmp"), 384, 120, true));
    ASSERT_EQ(mono.size(), 5822);
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *line; // the one error line
    };
    // -42005 covers readable pictures in the wrong encoding, including a PNG or JPEG under a .bmp
    // name, so the check goes by content. -1 covers a file cut short or not a picture at all.
    const Case cases[] = {
        {"deep.bmp", encoded("BMP"), "error -42005: "},
        {"logo.png", encoded("PNG"), "error -42005: "},
        {"png-renamed.bmp", encoded("PNG"), "error -42005: "},
        {"jpeg-renamed.bmp", encoded("JPEG"), "error -42005: "},
        {"cut.bmp", mono.left(3000), "error -1: "},
        {"text.bmp", "not a picture", "error -1: "},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QLatin1String(c.name));
        ASSERT_NO_FATAL_FAILURE(qntest::writeFile(file, c.bytes));
        // Each file is tried with no register and with one. The same single error line both times
        // shows the file is refused before the port is used.
        for (const bool withRegister : {false, true}) {
            const Outcome r = withRegister ? run({QStringLiteral("load-logo"), file})
                                           : runWithout({QStringLiteral("load-logo"), file});
            EXPECT_EQ(r.exitCode, 1) << c.name;
            QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
            // Size lines are dropped before counting, so a file that could be decoded and one that
            // could not are judged by the same one remaining line.
            lines.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("Image size: ")); });
            ASSERT_EQ(lines.size(), 1) << c.name << ": " << r.err.toStdString();
            EXPECT_TRUE(lines[0].startsWith(QLatin1String(c.line))) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains(file)) << lines[0].toStdString();
            if (QByteArray(c.line) == "error -42005: ") {
                EXPECT_TRUE(lines[0].contains(QStringLiteral("convert it first"))) << lines[0].toStdString();
            }
        }
    }
    EXPECT_EQ(readAll(stored), initial);
}

TEST_F(QnctlLogo, OlderPacketFormatTakesAnyPictureItCanConvert)
{
    // Format 1 sends rows converted to black and white: a 24-bit picture is
    // fine there, a truncated file is not.
    reg.reset();
    reg = startRegister(stored, {QStringLiteral("--protocol"), QStringLiteral("1")});
    ASSERT_FALSE(reg->path().isEmpty());
    const QString deep = bitmap(QStringLiteral("deep.bmp"), 100, 20);
    // A 24-bit picture that format 2 refuses is accepted here. The stored logo must change,
    // proving it was uploaded.
    Outcome r = run({QStringLiteral("--protocol"), QStringLiteral("1"), QStringLiteral("load-logo"), deep});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_NE(readAll(stored), initial);

    const QString cut = dir.filePath(QStringLiteral("cut.bmp"));
    ASSERT_NO_FATAL_FAILURE(
        qntest::writeFile(cut, readAll(bitmap(QStringLiteral("mono.bmp"), 384, 120, true)).left(3000)));
    // A truncated bitmap still fails under format 1, with a message about the file being cut
    // short.
    r = run({QStringLiteral("--protocol"), QStringLiteral("1"), QStringLiteral("load-logo"), cut});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cut short"))) << r.err.toStdString();
}

TEST_F(QnctlLogo, RegisterRefusalIsTheLastLineWithItsCode)
{
    // The register refuses the finished upload (UPDATE, the 111th command
    // 202 of the white logo) or a chunk that makes the file too long; a
    // refusal owed to the register's state also says what to do there.
    struct Case {
        QString fault;
        const char *line;
        const char *hint;
    };
    // With no skip the first 202 is refused. skip=50 refuses the 51st, in the middle of the
    // chunks. Only -111003 adds the hint about the register's state.
    const Case cases[] = {
        {QStringLiteral("cmd=202,skip=110,code=-101010"), "error -101010: ", nullptr},
        {QStringLiteral("cmd=202,skip=50,code=-101015"), "error -101015: ", nullptr},
        {QStringLiteral("cmd=202,code=-111003"), "error -111003: ", "At the register: "},
    };
    for (const Case &c : cases) {
        reg.reset();
        reg = startRegister(stored, {QStringLiteral("--fault"), c.fault});
        ASSERT_FALSE(reg->path().isEmpty());
        // delete-logo is used because it always uploads the same white logo, so the command count
        // in the faults is known.
        const Outcome r = run({QStringLiteral("delete-logo")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(lastLine(r.err).startsWith(QLatin1String(c.line))) << r.err.toStdString();
        // With --quiet a single newline means the refusal is the only line, rather than being
        // repeated by each layer that saw it.
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString(); // one message, not three
        EXPECT_FALSE(r.err.contains(QStringLiteral("Logo deleted.")));
        EXPECT_EQ(r.err.contains(QStringLiteral("At the register: ")), c.hint != nullptr) << r.err.toStdString();
        EXPECT_EQ(readAll(stored), initial);
    }
}

TEST_F(QnctlLogo, SaveWithAChunkLostAfterTheFirstPhaseWritesNothing)
{
    // 5822 bytes: the size query, 90 chunks of 64 and the refused 91st pass;
    // the register then stays silent on the first single byte.
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(stored, logo::whiteLogo()));
    reg.reset();
    reg = startRegister(stored, {QStringLiteral("--fault"), QStringLiteral("cmd=121,skip=92,silent")});
    ASSERT_FALSE(reg->path().isEmpty());
    const QString out = dir.filePath(QStringLiteral("out.bmp"));
    const Outcome r = run({QStringLiteral("save-logo"), out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.contains(QStringLiteral("Logo saved"))) << r.err.toStdString();
    EXPECT_TRUE(lastLine(r.err).startsWith(QStringLiteral("error "))) << r.err.toStdString();
    // The error must carry the code of the lost answer, not the generic -1.
    EXPECT_FALSE(lastLine(r.err).startsWith(QStringLiteral("error -1: "))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    // The pattern also catches temporary siblings such as out.bmp.<tag>.part, so no partial file
    // may survive the failure.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("out.bmp*")}, QDir::Files).isEmpty());
}

TEST_F(QnctlLogo, DeleteSendsTheWhiteLogoWrittenInTheToolsDataFolder)
{
    const Outcome r = run({QStringLiteral("delete-logo")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Logo deleted."))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    const QByteArray white = readAll(folders.whiteLogo());
    // 5822 bytes, the same as the 384 × 120 mono picture above. The file has to equal
    // logo::whiteLogo(), and that is exactly what the register stored.
    EXPECT_EQ(white.size(), 5822);
    EXPECT_EQ(white, logo::whiteLogo());
    EXPECT_EQ(readAll(stored), white);
    EXPECT_TRUE(QFile::exists(folders.settingsFile()));
    EXPECT_TRUE(workIsEmpty()); // nothing in the current folder
}

TEST_F(QnctlLogo, DeleteWithoutItsDataFolderSendsNothing)
{
    // A plain file where the qn-import-tool folder should be makes creating the folder fail. The
    // error names the path and the register keeps its logo.
    ASSERT_TRUE(QDir().mkpath(folders.data));
    const QString blocked = folders.data + QStringLiteral("/qn-import-tool");
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(blocked, "a file where the folder should be"));
    const Outcome r = run({QStringLiteral("delete-logo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot create folder \"%1\", create it manually.").arg(blocked)))
        << r.err.toStdString();
    EXPECT_EQ(readAll(stored), initial);
}

TEST_F(QnctlLogo, PlantedLinksAreNotWrittenThrough)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    const QByteArray precious = "someone else's file";
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(victim, precious));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folders.whiteLogo()).absolutePath()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folders.settingsFile()).absolutePath()));
    // The white logo's path is made a symbolic link to a file outside the tool's folders.
    ASSERT_TRUE(QFile::link(victim, folders.whiteLogo()));

    // No register: nothing is written before the port is open.
    Outcome r = runWithout({QStringLiteral("delete-logo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readAll(victim), precious);

    // With the register: refused, naming the link; nothing is sent.
    r = run({QStringLiteral("delete-logo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(folders.whiteLogo())) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("symbolic link"))) << r.err.toStdString();
    EXPECT_EQ(readAll(victim), precious);
    EXPECT_EQ(readAll(stored), initial);

    // The settings file: the upload goes through, the link is left alone.
    QFile::remove(folders.whiteLogo());
    ASSERT_TRUE(QFile::link(victim, folders.settingsFile()));
    r = run({QStringLiteral("load-logo"), bitmap(QStringLiteral("logo.bmp"), 100, 20, true)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(victim), precious);
    EXPECT_TRUE(QFileInfo(folders.settingsFile()).isSymLink());
}

TEST_F(QnctlLogo, WithoutHomeTheFilesGoToTheXdgFolders)
{
    // The run then has to find its folders some other way. The white logo and settings file still
    // appear under folders, and nothing goes to work.
    qunsetenv("HOME"); // put back by the fixture's folders
    const Outcome r = run({QStringLiteral("delete-logo")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(folders.whiteLogo()), logo::whiteLogo());
    EXPECT_TRUE(QFile::exists(folders.settingsFile()));
    EXPECT_TRUE(workIsEmpty());
}

TEST_F(QnctlLogo, ControlCharactersOfAFileNameAreEscapedInMessages)
{
    // The name holds ESC and BEL bytes; the second path also holds ESC but does not exist, so both
    // the read-error path and the missing-file path are covered.
    const QString name = QStringLiteral("evil\x1B]0;pwned\x07.bmp");
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(dir.filePath(name), "not a picture"));
    for (const QString &file : {dir.filePath(name), dir.filePath(QStringLiteral("gone\x1B[2J.bmp"))}) {
        const Outcome r = run({QStringLiteral("load-logo"), file});
        EXPECT_EQ(r.exitCode, 1);
        // Neither raw byte may reach stderr; each must appear escaped in the \x1B form.
        EXPECT_FALSE(r.err.contains(QChar(0x1B))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QChar(0x07))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("\\x1B"))) << r.err.toStdString();
    }
}

TEST_F(QnctlLogo, SaveWritesWhatTheRegisterHolds)
{
    const QString file = bitmap(QStringLiteral("logo.bmp"), 200, 50, true);
    // The upload must succeed first, so what is saved is this picture and not the fixture's
    // initial square.
    ASSERT_EQ(run({QStringLiteral("load-logo"), file}).exitCode, 0);
    const QString out = dir.filePath(QStringLiteral("back.bmp"));
    const Outcome r = run({QStringLiteral("save-logo"), out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Byte equality shows the saved file is what the register holds, unchanged.
    EXPECT_EQ(readAll(out), readAll(file));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Logo saved: ") + out)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

TEST_F(QnctlLogo, LeftoversOfAnInterruptedWriteAreRemovedByTheNextOne)
{
    // What a kill between writing the temporary file and renaming it leaves,
    // beside a file the user keeps under a similar name.
    const QString out = dir.filePath(QStringLiteral("back.bmp"));
    // Named like the temporary file of an interrupted write: the output name, a tag, then .part.
    const QString leftover = out + QStringLiteral(".x7Qz0A.part");
    // It shares the output name's start but lacks the .part ending, so it must survive the
    // cleanup.
    const QString kept = out + QStringLiteral(".backup");
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(leftover, initial));
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(kept, "mine"));
    const Outcome r = run({QStringLiteral("save-logo"), out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(out), initial);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_EQ(readAll(kept), QByteArray("mine"));

    // The same for an export.
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    const QString csvLeftover = csv + QStringLiteral(".AbC123.part");
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(csvLeftover, "Plu;Name\n"));
    // convert needs no register. Its output goes through the same temporary-file step, so a
    // leftover .part beside out.csv must also be removed.
    const Outcome c = runQnctl({QStringLiteral("convert"), qntest::appData("new_utf8.csv"), csv}, work);
    EXPECT_EQ(c.exitCode, 0) << c.err.toStdString();
    EXPECT_TRUE(QFile::exists(csv));
    EXPECT_FALSE(QFile::exists(csvLeftover));
}

TEST_F(QnctlLogo, CtrlCStopsTheUploadAndKeepsTheOldLogo)
{
    // A register paced to 2400 baud needs seconds for the 108 chunks.
    reg.reset();
    // At 2400 baud the 108 chunks take seconds, which leaves time to interrupt.
    reg = startRegister(stored, QStringList{QStringLiteral("--baud-emulation"), QStringLiteral("2400")});
    ASSERT_FALSE(reg->path().isEmpty());
    QProcess p;
    p.setWorkingDirectory(work);
    p.start(QStringLiteral(QN_QNCTL_PATH),
            {QStringLiteral("--quiet"), QStringLiteral("--port"), reg->path(), QStringLiteral("delete-logo")});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The white logo is written once the register answered, before the first chunk.
    QDeadlineTimer deadline(20000);
    // Polling for the white logo marks the point where the register has answered. If the 20 s
    // deadline passes, the signal is still sent, and the checks below decide.
    while (!QFile::exists(folders.whiteLogo()) && !deadline.hasExpired())
        QThread::msleep(20);
    QThread::msleep(700);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Stopped."))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Logo deleted.")));
    // The register writes its stored file only after a completed upload, so an interrupted one
    // leaves initial in place.
    EXPECT_EQ(readAll(stored), initial);
}

TEST(QnctlLogoUsage, MissingOrExtraArguments)
{
    QTemporaryDir dir;
    // Missing and extra file arguments for each command. No --port is given, and exit 2 comes
    // before any connection is tried.
    for (const QStringList &args :
         {QStringList{QStringLiteral("load-logo")}, QStringList{QStringLiteral("save-logo")},
          QStringList{QStringLiteral("delete-logo"), QStringLiteral("x")},
          QStringList{QStringLiteral("load-logo"), QStringLiteral("a"), QStringLiteral("b")}}) {
        const Outcome r = runQnctl(args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage:"))) << r.err.toStdString();
    }
}

TEST(QnctlLogoUsage, SaveFailureWritesNoFile)
{
    // No register on the port: nothing is written.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("back.bmp"));
    // The save fails at opening the port, and no output or temporary file may be created for it.
    const Outcome r = runQnctl({QStringLiteral("--quiet"), QStringLiteral("--port"),
                                dir.filePath(QStringLiteral("no-such-port")), QStringLiteral("save-logo"), out},
                               dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("error "))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

TEST(QnctlOutputPath, CheckedBeforeTheFirstCommand)
{
    // No register on the port: the output path's problem is what is said,
    // so it was checked before connecting.
    QTemporaryDir dir;
    qntest::writeFile(dir.filePath(QStringLiteral("plain")), "x");
    struct Case {
        QString target;
        const char *says;
    };
    // Three ways an output path can be unusable: a missing parent folder, a parent that is a file,
    // and a target that is itself a folder.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing/out.csv")), "does not exist"},
        {dir.filePath(QStringLiteral("plain/out.csv")), "is not a folder"},
        {dir.path(), "is a folder"},
    };
    for (const char *command : {"save-logo", "read-items"}) {
        for (const Case &c : cases) {
            const Outcome r = runQnctl({QStringLiteral("--quiet"), QStringLiteral("--port"),
                                        dir.filePath(QStringLiteral("no-such-port")), QLatin1String(command), c.target},
                                       dir.path());
            EXPECT_EQ(r.exitCode, 1) << command;
            EXPECT_TRUE(r.err.contains(c.target)) << command << ": " << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << command << ": " << r.err.toStdString();
            // If the message named the port, the port would have been tried first. Its absence
            // shows the path was checked before connecting.
            EXPECT_FALSE(r.err.contains(QStringLiteral("no-such-port"))) << command << ": " << r.err.toStdString();
        }
    }
}

} // namespace
