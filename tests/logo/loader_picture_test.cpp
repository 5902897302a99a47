// The loader's picture operations: size rules, loading into the picture
// control, the in-place black-and-white conversion and the file-to-file one.
#include "LoaderRig.h"

#include "logo/LogoImage.h"

#include <QImageReader>

#include <gtest/gtest.h>

using namespace logotest;

namespace {

// The gradient of tests/data/logo/golden.py: gray min(255, 96 + 4x + 16y).
QImage gradient()
{
    QImage image(16, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            const int v = std::min(255, 96 + 4 * x + 16 * y);
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// Rows of "0" (black) and "1" (white); any other colour shows as "?".
QStringList bits(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            row += p == 0 ? QLatin1Char('0') : p == 0xFFFFFF ? QLatin1Char('1') : QLatin1Char('?');
        }
        rows << row;
    }
    return rows;
}

TEST(LoaderSizes, ImageSizesStayWithinTheMaxima)
{
    TLoaderLogo loader;
    EXPECT_EQ(loader.height_Max(), 120);
    EXPECT_EQ(loader.width_Max(), 384);
    EXPECT_EQ(loader.height_Image(), 0);
    EXPECT_EQ(loader.width_Image(), 0);
    loader.setheight_Image(200);
    EXPECT_EQ(loader.height_Image(), 120);
    loader.setheight_Max(100);
    EXPECT_EQ(loader.height_Image(), 100);
    loader.setheight_Max(150); // raising the maximum leaves the image size
    EXPECT_EQ(loader.height_Image(), 100);
    loader.setwidth_Image(500);
    EXPECT_EQ(loader.width_Image(), 384);
    loader.setwidth_Max(300);
    EXPECT_EQ(loader.width_Image(), 300);
    loader.setwidth_Image(10);
    EXPECT_EQ(loader.width_Image(), 10);
}

TEST(LoaderPicture, LoadFromFileFillsThePictureAndRecordsTheResult)
{
    LoaderRig rig;
    const QString file = rig.writeImage(QStringLiteral("g.bmp"), gradient());
    rig.errors.setLastErrorCode(-5);
    ASSERT_EQ(rig.loader.image_LoadFromFile(file), 0);
    EXPECT_EQ(rig.errors.LastErrorCode(), 0);
    EXPECT_EQ(rig.picture.picture().size(), QSize(16, 4));
    EXPECT_EQ(rig.picture.pixel(15, 3), TPictureControl::fromRgb(gradient().pixel(15, 3)));

    // A file that is no picture: -1, recorded; the cleared picture stays.
    ASSERT_EQ(rig.loader.image_LoadFromFile(rig.writeFile(QStringLiteral("x.bmp"), "not a bitmap")), -1);
    EXPECT_EQ(rig.errors.LastErrorCode(), -1);
}

TEST(LoaderPicture, MissingFileTouchesNothing)
{
    LoaderRig rig;
    rig.picture.setPicture(gradient());
    rig.errors.setLastErrorCode(-5);
    EXPECT_EQ(rig.loader.image_LoadFromFile(rig.path(QStringLiteral("none.bmp"))), -16);
    EXPECT_EQ(rig.errors.LastErrorCode(), -5);
    EXPECT_EQ(rig.picture.picture(), gradient().convertToFormat(QImage::Format_RGB32));
}

TEST(LoaderPicture, MissingPartsGiveMinusOne)
{
    struct Case {
        const char *name;
        std::function<void(LoaderRig &)> arrange;
    };
    const Case cases[] = {
        {"no device", [](LoaderRig &r) { r.loader.setFiscalDevice(nullptr); }},
        {"no utility component", [](LoaderRig &r) { r.device.setMisc(nullptr); }},
        {"no error container", [](LoaderRig &r) { r.device.setErrContainer(nullptr); }},
        {"no picture control", [](LoaderRig &r) { r.loader.setImage(nullptr); }},
    };
    for (const auto &c : cases) {
        LoaderRig rig;
        const QString file = rig.writeImage(QStringLiteral("g.bmp"), gradient());
        c.arrange(rig);
        EXPECT_EQ(rig.loader.image_LoadFromFile(file), -1) << c.name;
    }
}

TEST(LoaderPicture, DestroyedPictureControlClearsTheReference)
{
    LoaderRig rig;
    auto *control = new TPictureControl;
    rig.loader.setImage(control);
    EXPECT_EQ(rig.loader.image_Clear_LOGO(), 0);
    delete control;
    EXPECT_EQ(rig.loader.Image(), nullptr);
    EXPECT_EQ(rig.loader.image_Clear_LOGO(), -1);
    EXPECT_EQ(rig.loader.image_Convert_2_GrayScale(), -1);
    EXPECT_EQ(rig.loader.image_LoadFromFile(rig.writeImage(QStringLiteral("g.bmp"), gradient())), -1);
}

TEST(LoaderPicture, DestroyedDeviceClearsTheReference)
{
    LoaderRig rig;
    const QString file = rig.writeImage(QStringLiteral("g.bmp"), gradient());
    {
        TFiscalDevice other;
        other.setMisc(&rig.misc);
        other.setErrContainer(&rig.errors);
        rig.loader.setFiscalDevice(&other);
        EXPECT_EQ(rig.loader.image_LoadFromFile(file), 0);
    }
    EXPECT_EQ(rig.loader.FiscalDevice(), nullptr);
    EXPECT_EQ(rig.loader.image_LoadFromFile(file), -1);
    EXPECT_EQ(rig.loader.load_FromFile(file), -1);
    EXPECT_EQ(rig.loader.save_ToFile(rig.path(QStringLiteral("out.bmp"))), -1);
    EXPECT_EQ(rig.loader.settings_Save_ToFile(), -16);
}

TEST(LoaderPicture, ClearPaintsABlankControlWhite)
{
    LoaderRig rig;
    ASSERT_EQ(rig.loader.image_Clear_LOGO(), 0);
    ASSERT_EQ(rig.picture.picture().size(), QSize(384, 120));
    EXPECT_EQ(bits(rig.picture.picture()).join(QString()), QString(384 * 120, QLatin1Char('1')));
}

TEST(LoaderConvert, GradientDithersToTheGoldenResult)
{
    // Expected rows from tests/data/logo/golden.py: the picture's own 16 x 4
    // pixels in the 120 x 384 buffer, the rest of which reads white.
    LoaderRig rig;
    rig.picture.setPicture(gradient());
    ASSERT_EQ(rig.loader.image_Convert_2_GrayScale(), 0);
    EXPECT_EQ(rig.picture.picture().size(), QSize(16, 4));
    EXPECT_EQ(bits(rig.picture.picture()),
              (QStringList{"0010101010101011", "0101010101011101", "0010101011101011", "1101101110111110"}));
}

TEST(LoaderConvert, ThresholdAndPureBlackAndWhite)
{
    // One gray pixel right of a white one, and at column 0 (never diffused).
    struct Case {
        int gray;
        QString result; // columns 0 and 1
    };
    const Case cases[] = {{128, "00"}, {129, "11"}, {0, "00"}, {255, "11"}};
    for (const auto &c : cases) {
        LoaderRig rig;
        QImage image(2, 1, QImage::Format_RGB32);
        image.fill(qRgb(c.gray, c.gray, c.gray));
        rig.picture.setPicture(image);
        ASSERT_EQ(rig.loader.image_Convert_2_GrayScale(), 0);
        EXPECT_EQ(bits(rig.picture.picture()).first(), c.result) << c.gray;
    }

    // A full-size picture of pure black and white converts to itself.
    LoaderRig rig;
    QImage pattern(384, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 384; ++x)
            pattern.setPixel(x, y, (x * 7 + y * 13) % 5 < 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    rig.picture.setPicture(pattern);
    ASSERT_EQ(rig.loader.image_Convert_2_GrayScale(), 0);
    EXPECT_EQ(rig.picture.picture(), pattern);
}

TEST(LoaderConvert, MaximaBeyondTheBufferStayInside)
{
    // A wider maximum walks a longer row stride; cells past the buffer are
    // not read and their pixels stay as they were.
    LoaderRig rig;
    rig.loader.setwidth_Max(500);
    rig.loader.setheight_Max(200);
    QImage image(500, 200, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    rig.picture.setPicture(image);
    ASSERT_EQ(rig.loader.image_Convert_2_GrayScale(), 0);
    const QImage after = rig.picture.picture();
    // Cell 46079 is row 92, column 79 with the stride of 500.
    EXPECT_NE(after.pixel(79, 92) & 0xFFFFFF, image.pixel(79, 92) & 0xFFFFFF);
    EXPECT_EQ(after.pixel(80, 92), image.pixel(80, 92));
    EXPECT_EQ(after.pixel(499, 199), image.pixel(499, 199));
}

TEST(LoaderConvertFile, GradientBecomesAOneBitFileOfTheGoldenResult)
{
    // Expected rows from tests/data/logo/golden.py: a 16 x 4 buffer, so the
    // right neighbour of column 15 is column 0 of the next row (the last
    // row differs from the in-place result there).
    LoaderRig rig;
    const QString file = rig.writeImage(QStringLiteral("g.bmp"), gradient());
    ASSERT_EQ(rig.loader.image_Convert_2_GrayScale_ecrSrb(file), 0);
    QImageReader reader(file);
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.depth(), 1);
    EXPECT_EQ(bits(back),
              (QStringList{"0010101010101011", "0101010101011101", "0010101011101011", "0101101110111111"}));
    EXPECT_TRUE(rig.picture.picture().isNull()); // the picture control is not touched
}

TEST(LoaderConvertFile, ColourBitmapKeepsItsSize)
{
    LoaderRig rig;
    QImage colour(37, 11, QImage::Format_RGB32);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x)
            colour.setPixel(x, y, qRgb(x * 7, y * 20, 255 - x * 5));
    const QString file = rig.writeImage(QStringLiteral("c.bmp"), colour);
    ASSERT_EQ(rig.loader.image_Convert_2_GrayScale_ecrSrb(file), 0);
    const QImage back(file);
    EXPECT_EQ(back.size(), QSize(37, 11));
    EXPECT_EQ(back.depth(), 1);
    EXPECT_FALSE(bits(back).join(QString()).contains(QLatin1Char('?')));
}

TEST(LoaderConvertFile, UnreadableFilesAreLeftAlone)
{
    LoaderRig rig;
    const QString text = rig.writeFile(QStringLiteral("t.bmp"), "not a bitmap");
    EXPECT_EQ(rig.loader.image_Convert_2_GrayScale_ecrSrb(text), -1);
    EXPECT_EQ(LoaderRig::readFile(text), QByteArray("not a bitmap"));
    EXPECT_EQ(rig.loader.image_Convert_2_GrayScale_ecrSrb(rig.path(QStringLiteral("none.bmp"))), -1);
}

} // namespace
