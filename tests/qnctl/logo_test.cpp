// qnctl load-logo, delete-logo and save-logo against the virtual register
// running as a child process on a pseudo-terminal.
#include "logo/LogoImage.h"
#include "support/ChildProcesses.h"
#include "support/TestFiles.h"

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

namespace {

using qntest::Outcome;
using qntest::readAll;
using qntest::RegisterProcess;
using qntest::runQnctl;

// The virtual register; its stored logo is read from the file at start and
// every completed upload is written back to it.
std::unique_ptr<RegisterProcess> startRegister(const QString &logoFile, const QStringList &more = {})
{
    return std::make_unique<RegisterProcess>(
        QStringList{QStringLiteral("--logo"), logoFile, QStringLiteral("--save-logo"), logoFile} + more);
}

class QnctlLogo : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString stored;     // the register's logo file
    QByteArray initial; // what it holds at start: a small black square
    std::unique_ptr<RegisterProcess> reg;

    void SetUp() override
    {
        stored = dir.filePath(QStringLiteral("register-logo.bmp"));
        QImage square(8, 8, QImage::Format_RGB32);
        square.fill(Qt::black);
        initial = logo::monoBitmap(square);
        ASSERT_NO_FATAL_FAILURE(qntest::writeFile(stored, initial));
        reg = startRegister(stored);
        ASSERT_FALSE(reg->path().isEmpty());
    }

    Outcome run(QStringList args)
    {
        args.prepend(reg->path());
        args.prepend(QStringLiteral("--port"));
        args.prepend(QStringLiteral("--quiet"));
        return runQnctl(args, dir.path());
    }

    // A picture file; mono: 1 bit per pixel as the register wants it,
    // otherwise Qt's 24-bit bitmap.
    QString bitmap(const QString &name, int width, int height, bool mono = false)
    {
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
    const QString file = bitmap(QStringLiteral("logo.bmp"), 384, 120, true);
    const Outcome r = run({QStringLiteral("load-logo"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The outcome goes where the article commands print theirs; stdout stays empty.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Image size: 384 x 120"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Logo loaded."))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(readAll(stored), readAll(file));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Settings/settings.ini"))));
}

TEST_F(QnctlLogo, TooLargePictureIsNotSent)
{
    for (auto [w, h] : {std::pair{385, 120}, std::pair{384, 121}}) {
        const QString file = bitmap(QStringLiteral("big.bmp"), w, h);
        const Outcome r = run({QStringLiteral("load-logo"), file});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Image size: %1 x %2").arg(w).arg(h))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Wrong size."))) << r.err.toStdString();
        EXPECT_EQ(readAll(stored), initial);
    }
}

TEST_F(QnctlLogo, RegisterRefusingTheFileFails)
{
    // 384 x 120 at 24 bits is far more than the register takes.
    const Outcome r = run({QStringLiteral("load-logo"), bitmap(QStringLiteral("deep.bmp"), 384, 120)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("error -1: "))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Logo loaded.")));
    EXPECT_EQ(readAll(stored), initial);
}

TEST_F(QnctlLogo, LoadFailures)
{
    struct Case {
        QString file;
        QString message;
    };
    const QString text = dir.filePath(QStringLiteral("text.bmp"));
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(text, "not a picture"));
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.bmp")), QStringLiteral("error -16: ")},
        {text, QStringLiteral("error -1: ")},
    };
    for (const auto &c : cases) {
        const Outcome r = run({QStringLiteral("load-logo"), c.file});
        EXPECT_EQ(r.exitCode, 1) << c.file.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_EQ(readAll(stored), initial);
}

TEST_F(QnctlLogo, DeleteSendsTheWhiteLogoWrittenUnderSettings)
{
    const Outcome r = run({QStringLiteral("delete-logo")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Logo deleted."))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    const QByteArray white = readAll(dir.filePath(QStringLiteral("Settings/white.bmp")));
    EXPECT_EQ(white.size(), 5822);
    EXPECT_EQ(white, logo::whiteLogo());
    EXPECT_EQ(readAll(stored), white);
}

TEST_F(QnctlLogo, DeleteWithoutASettingsFolderSendsNothing)
{
    QFile blocker(dir.filePath(QStringLiteral("Settings")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Outcome r = run({QStringLiteral("delete-logo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("Cannot create folder \"\\Settings\", create it manually in the exe folder.")))
        << r.err.toStdString();
    EXPECT_EQ(readAll(stored), initial);
}

TEST_F(QnctlLogo, SaveWritesWhatTheRegisterHolds)
{
    const QString file = bitmap(QStringLiteral("logo.bmp"), 200, 50);
    ASSERT_EQ(run({QStringLiteral("load-logo"), file}).exitCode, 0);
    const QString out = dir.filePath(QStringLiteral("back.bmp"));
    const Outcome r = run({QStringLiteral("save-logo"), out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(out), readAll(file));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Logo saved: ") + out)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

TEST_F(QnctlLogo, CtrlCStopsTheUploadAndKeepsTheOldLogo)
{
    // A register paced to 2400 baud needs seconds for the 108 chunks.
    reg.reset();
    reg = startRegister(stored, QStringList{QStringLiteral("--baud-emulation"), QStringLiteral("2400")});
    ASSERT_FALSE(reg->path().isEmpty());
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(QN_QNCTL_PATH),
            {QStringLiteral("--quiet"), QStringLiteral("--port"), reg->path(), QStringLiteral("delete-logo")});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The white logo is written before the first chunk goes out.
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(dir.filePath(QStringLiteral("Settings/white.bmp"))) && !deadline.hasExpired())
        QThread::msleep(20);
    QThread::msleep(700);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Stopped."))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Logo deleted.")));
    EXPECT_EQ(readAll(stored), initial);
}

TEST(QnctlLogoUsage, MissingOrExtraArguments)
{
    QTemporaryDir dir;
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
    const Outcome r = runQnctl({QStringLiteral("--quiet"), QStringLiteral("--port"),
                                dir.filePath(QStringLiteral("no-such-port")), QStringLiteral("save-logo"), out},
                               dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("error "))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
