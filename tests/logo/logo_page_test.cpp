// The Logo page's steps without the window: size check, sending, white logo.
#include "LoaderRig.h"
#include "ScriptedRegister.h"

#include "logo/LogoImage.h"
#include "logo/LogoPage.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace logotest;

namespace {

TEST(LogoPage, SizeCheck)
{
    struct Case {
        int width, height;
        bool fits;
    };
    // The register's limit is 384 × 120. One extra column or row fails the check, and anything
    // smaller, down to 1 × 1, fits.
    const Case cases[] = {{384, 120, true}, {385, 120, false}, {384, 121, false}, {1, 1, true}, {200, 50, true}};
    LoaderRig rig;
    for (const auto &c : cases) {
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QSize size;
        // pictureSize reads width and height from the written file, not from the QImage in memory.
        ASSERT_TRUE(logo::pictureSize(rig.writeImage(QStringLiteral("p.bmp"), image), size));
        EXPECT_EQ(size, QSize(c.width, c.height));
        EXPECT_EQ(logo::fitsTheRegister(size), c.fits) << c.width << "x" << c.height;
    }
    EXPECT_EQ(logo::sizeText(QSize(384, 96)), QStringLiteral("384 x 96"));
    QSize size;
    QString why;
    // For a file that is no picture, pictureSize returns false and fills in the optional reason.
    EXPECT_FALSE(logo::pictureSize(rig.writeFile(QStringLiteral("t.bmp"), "text"), size, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(LogoPage, WhiteLogoFolderIsCreatedWithItsParents)
{
    LoaderRig rig;
    const QString folder = rig.path(QStringLiteral("a/b/Settings"));
    // writeWhiteLogo creates the missing folders a, b and Settings in turn, then returns the path
    // of white.bmp inside the last one.
    const QString file = logo::writeWhiteLogo(folder);
    EXPECT_EQ(file, folder + QStringLiteral("/white.bmp"));
    EXPECT_EQ(LoaderRig::readFile(file), logo::whiteLogo());

    // A file where the folder should be.
    const QString blocker = rig.writeFile(QStringLiteral("Settings"), "x");
    QString why;
    // The folder path names an existing file, so nothing is written. The empty result signals the
    // failure, and the reason is the text cannotCreateFolder builds, which includes that path.
    EXPECT_TRUE(logo::writeWhiteLogo(blocker, &why).isEmpty());
    EXPECT_EQ(why, logo::cannotCreateFolder(blocker));
    EXPECT_TRUE(why.contains(blocker)) << why.toStdString();
}

TEST(LogoPage, WhiteLogoIsNotWrittenThroughAPlantedLink)
{
    LoaderRig rig;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.bmp"));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("someone else's file");
    f.close();
    const QString folder = rig.path(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = folder + QStringLiteral("/white.bmp");
    // white.bmp inside the folder is a symbolic link to a file in another directory.
    ASSERT_TRUE(QFile::link(victim, link));
    QString why;
    // writeWhiteLogo refuses to write through the link: it returns an empty result and a reason
    // naming the link. The link's target keeps its old contents.
    EXPECT_TRUE(logo::writeWhiteLogo(folder, &why).isEmpty());
    EXPECT_TRUE(why.contains(link)) << why.toStdString();
    EXPECT_EQ(LoaderRig::readFile(victim), QByteArray("someone else's file"));
}

QImage testPicture(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // The picture is drawn in RGB32 first and converted only at the end, so every format holds the
    // same pixels. There is one black pixel per row at column (5 × y) mod width; for example, row
    // 2 of a 384-wide picture has its black pixel at column 10.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        image.setPixel((y * 5) % width, y, qRgb(0, 0, 0));
    return image.convertToFormat(format);
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image is encoded into memory with Qt's writer for the named format. This lets a test
    // give a file a name that disagrees with its content.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(LogoPage, FileIsJudgedByItsContentBeforeAnythingIsSent)
{
    LoaderRig rig;
    const QByteArray mono = logo::monoBitmap(testPicture(384, 120));
    // At one bit, a 384-column row is 48 bytes. 120 rows make 5760 bytes of pixels, plus the
    // 62-byte header.
    ASSERT_EQ(mono.size(), 5822);
    using V = logo::TLogoFileCheck;
    struct Case {
        const char *name;
        QByteArray bytes;
        V::Verdict verdict;
        QSize size;       // invalid: not known
        const char *says; // part of the message
    };
    // The verdict comes from the bytes, not from the extension, as the renamed PNG and JPEG cases
    // show. The size is known whenever the header can be read, even for a cut file. zero-width.bmp
    // zeroes the four bytes at offset 18, the width field.
    const Case cases[] = {
        {"mono.bmp", mono, V::Fits, {384, 120}, ""},
        {"dot.bmp", logo::monoBitmap(testPicture(1, 1)), V::Fits, {1, 1}, ""},
        {"wide.bmp", logo::monoBitmap(testPicture(385, 120)), V::WrongSize, {385, 120}, "Wrong size."},
        {"deep.bmp", encoded(testPicture(384, 120), "BMP"), V::NotMonoBitmap, {384, 120}, "24 bits per pixel"},
        {"gray.bmp",
         encoded(testPicture(200, 50, QImage::Format_Indexed8), "BMP"),
         V::NotMonoBitmap,
         {200, 50},
         "4 bits per pixel"}, // Qt writes a 4-bit palette for two colours
        {"logo.png", encoded(testPicture(384, 120), "PNG"), V::NotMonoBitmap, {384, 120}, "a PNG picture"},
        {"png-renamed.bmp", encoded(testPicture(100, 20), "PNG"), V::NotMonoBitmap, {100, 20}, "a PNG picture"},
        {"jpeg-renamed.bmp", encoded(testPicture(100, 20), "JPEG"), V::NotMonoBitmap, {100, 20}, "a JPEG picture"},
        {"big.png", encoded(testPicture(400, 20), "PNG"), V::WrongSize, {400, 20}, "Wrong size."},
        {"cut.bmp", mono.left(3000), V::Truncated, {384, 120}, "3000 of the 5822 bytes"},
        {"header-only.bmp", mono.left(10), V::Truncated, {}, "cut short"},
        {"text.bmp", "not a picture", V::Unreadable, {}, "not a picture"},
        {"empty.bmp", "", V::Unreadable, {}, "not a picture"},
        {"zero-width.bmp", mono.left(18) + QByteArray(4, '\0') + mono.mid(22), V::Unreadable, {}, "damaged"},
    };
    for (const Case &c : cases) {
        const QString file = rig.writeFile(QLatin1String(c.name), c.bytes);
        const V check = logo::checkLogoFile(file);
        EXPECT_EQ(check.verdict, c.verdict) << c.name << ": " << check.message.toStdString();
        EXPECT_EQ(check.size, c.size) << c.name;
        EXPECT_TRUE(check.message.contains(QLatin1String(c.says))) << c.name << ": " << check.message.toStdString();
        // Every picture that is not a 1-bit bitmap gets the advice to convert it.
        if (c.verdict == V::NotMonoBitmap) {
            EXPECT_TRUE(check.message.contains(QStringLiteral("convert it first"))) << c.name;
        }
        // Messages for failing checks must name the file; Fits and WrongSize messages are not
        // required to.
        if (c.verdict != V::Fits && c.verdict != V::WrongSize) {
            EXPECT_TRUE(check.message.contains(file)) << c.name << ": " << check.message.toStdString();
        }
    }
    // A file that does not exist is judged Unreadable, like text.
    EXPECT_EQ(logo::checkLogoFile(rig.path(QStringLiteral("missing.bmp"))).verdict, V::Unreadable);
}

TEST(LogoPage, SendStoresEachResultAndStopsAtTheFirstFailure)
{
    ScriptedRegister reg;
    LoaderRig rig;
    ASSERT_TRUE(rig.connect(reg.slavePath()));
    const QString white = logo::writeWhiteLogo(rig.path(QStringLiteral("Settings")));
    // sendLogo returns the upload's result and leaves it in the error container, which reads 0
    // after a success.
    EXPECT_EQ(logo::sendLogo(rig.loader, white), 0);
    EXPECT_EQ(rig.errors.LastErrorCode(), 0);
    QByteArray stored;
    reg.withDevice([&](qnsim::TSimDevice &d) { stored = d.logo(); });
    EXPECT_EQ(stored, logo::whiteLogo());

    // A file that is no picture fails in image_LoadFromFile: nothing is sent.
    const int before = int(reg.requests().size());
    // The text file fails while the picture is being loaded. The result is -1, and the register's
    // request count stays where it was.
    EXPECT_EQ(logo::sendLogo(rig.loader, rig.writeFile(QStringLiteral("t.bmp"), "text")), -1);
    EXPECT_EQ(rig.errors.LastErrorCode(), -1);
    EXPECT_EQ(reg.requests().size(), before);
    // A missing file gives -16, and the container keeps that code as well.
    EXPECT_EQ(logo::sendLogo(rig.loader, rig.path(QStringLiteral("none.bmp"))), -16);
    EXPECT_EQ(rig.errors.LastErrorCode(), -16);
}

} // namespace
