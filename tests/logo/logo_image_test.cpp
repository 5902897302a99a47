// Gray levels, error diffusion, the 1-bit bitmap writer and the picture control.
#include "logo/LogoImage.h"
#include "logo/TPictureControl.h"

#include "errors/TErrContainer.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

quint32 rgb(int r, int g, int b)
{
    return quint32(r) | quint32(g) << 8 | quint32(b) << 16;
}

// Golden values from tests/data/logo/golden.py, which emulates the extended
// precision sum with exact fractions. All rows after the fifth have an exact
// decimal value on a half: the first ones are exact ties in extended
// precision and go to the even neighbour, the last three land above the half
// (a double-precision sum would give 58, 118 and 188 there).
struct GrayCase {
    int r, g, b, gray;
};
const GrayCase kGrayCases[] = {
    {255, 0, 0, 76},      {0, 255, 0, 150},    {0, 0, 255, 29},     {128, 128, 128, 128},
    {255, 255, 255, 255}, {5, 195, 110, 128},  {5, 247, 44, 152},   {11, 91, 121, 70},
    {17, 91, 0, 59},      {74, 130, 176, 119}, {91, 247, 143, 189},
};

TEST(LogoGray, FormulaInExtendedPrecisionTiesToEven)
{
    for (const auto &c : kGrayCases)
        EXPECT_EQ(logo::grayLevel(rgb(c.r, c.g, c.b)), c.gray) << c.r << "," << c.g << "," << c.b;
}

TEST(LogoGray, OutsideColourReadsAsWhite)
{
    EXPECT_EQ(logo::grayLevel(TPictureControl::kOutside), 255);
    // Bits above blue play no part.
    EXPECT_EQ(logo::grayLevel(0xFF000000u), 0);
}

// A buffer with guard cells on both sides; diffusion gets only the middle.
struct Guarded {
    static constexpr qint32 kGuard = 0x5A5A5A5A;
    std::vector<qint32> all;
    int stride, rows;
    Guarded(int stride, int rows, qint32 fill)
        : all(size_t(stride * rows + 2 * stride), kGuard), stride(stride), rows(rows)
    {
        for (int i = 0; i < stride * rows; ++i)
            cell(i) = fill;
    }
    qint32 &cell(int i) { return all[size_t(stride + i)]; }
    qint32 &at(int r, int c) { return cell(r * stride + c); }
    void run() { logo::diffuse(std::span<qint32>(all.data() + stride, size_t(stride * rows)), stride, rows); }
    bool guardsIntact() const
    {
        for (int i = 0; i < stride; ++i)
            if (all[size_t(i)] != kGuard || all[all.size() - 1 - size_t(i)] != kGuard)
                return false;
        return true;
    }
};

TEST(LogoDiffusion, PureBlackAndWhiteStayAsTheyAre)
{
    Guarded g(8, 4, 255);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            g.at(r, c) = (r + c) % 3 == 0 ? 0 : 255;
    const std::vector<qint32> before = g.all;
    g.run();
    EXPECT_EQ(g.all, before);
}

TEST(LogoDiffusion, SharesOfOneCellFollowTheRowMajorBuffer)
{
    // The tested cell is the last column of row 0, so its right neighbour is
    // column 0 of row 1 (never visited) and its below-right neighbour is
    // column 0 of row 2. Only row 0 is diffused, so every share stays where it
    // landed; all other cells are 0 and pass nothing on.
    struct Case {
        qint32 value, painted, right, below, belowRight, belowLeft;
    };
    const Case cases[] = {
        {128, 0, 64, 32, 16, 16},       // 128 and less turns black, passes its value on
        {129, 255, -63, -31, -15, -15}, // above turns white, takes what it lacked to 255
        {0, 0, 0, 0, 0, 0},
        {255, 255, 0, 0, 0, 0},
        {-40, 0, 0, 0, 0, 0},   // a negative value passes nothing on
        {300, 255, 0, 0, 0, 0}, // nor does one above 255
        {7, 0, 3, 1, 0, 0},     // shares are right shifts
    };
    for (const auto &c : cases) {
        Guarded g(4, 3, 0);
        g.at(0, 3) = c.value;
        logo::diffuse(std::span<qint32>(&g.cell(0), 12), 4, 1);
        EXPECT_EQ(g.at(0, 3), c.painted) << c.value;
        EXPECT_EQ(g.at(1, 0), c.right) << c.value;
        EXPECT_EQ(g.at(1, 3), c.below) << c.value;
        EXPECT_EQ(g.at(2, 0), c.belowRight) << c.value;
        EXPECT_EQ(g.at(1, 2), c.belowLeft) << c.value;
        EXPECT_EQ(g.at(1, 1), 0) << c.value;
        EXPECT_TRUE(g.guardsIntact());
    }
}

TEST(LogoDiffusion, ColumnZeroIsNeverVisited)
{
    Guarded g(4, 2, 0);
    g.at(0, 0) = 100;
    g.at(1, 0) = 200;
    g.run();
    EXPECT_EQ(g.at(0, 0), 100);
    EXPECT_EQ(g.at(1, 0), 200);
    EXPECT_EQ(g.at(0, 1), 0);
}

TEST(LogoDiffusion, NothingOutsideTheBufferIsTouched)
{
    // Shares of the last row and of the last cell fall outside; so would the
    // rows a caller asks for beyond the buffer's end.
    for (qint32 fill : {60, 128, 129, 200}) {
        Guarded g(4, 2, fill);
        g.run();
        EXPECT_TRUE(g.guardsIntact()) << fill;
        Guarded h(4, 2, fill);
        logo::diffuse(std::span<qint32>(&h.cell(0), 8), 4, 5);
        EXPECT_TRUE(h.guardsIntact()) << fill;
        EXPECT_EQ(h.all, g.all) << fill;
    }
}

struct BmpHeader {
    QByteArray bytes;
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(bytes.constData() + at); }
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(bytes.constData() + at); }
};

TEST(LogoBitmap, WhiteLogoIsA384x120OneBitBitmapOf5822Bytes)
{
    const BmpHeader h{logo::whiteLogo()};
    ASSERT_EQ(h.bytes.size(), 5822);
    EXPECT_EQ(h.bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(h.u32(2), 5822u);  // file size
    EXPECT_EQ(h.u32(10), 62u);   // pixel data offset
    EXPECT_EQ(h.u32(14), 40u);   // info header
    EXPECT_EQ(h.u32(18), 384u);  // width
    EXPECT_EQ(h.u32(22), 120u);  // height, bottom-up
    EXPECT_EQ(h.u16(26), 1);     // planes
    EXPECT_EQ(h.u16(28), 1);     // bits per pixel
    EXPECT_EQ(h.u32(30), 0u);    // no compression
    EXPECT_EQ(h.u32(34), 5760u); // 120 rows of 48 bytes
    EXPECT_EQ(h.bytes.mid(54, 8), QByteArray::fromHex("00000000ffffff00"));
    EXPECT_EQ(h.bytes.mid(62), QByteArray(5760, char(0xFF)));

    QBuffer buffer(&const_cast<QByteArray &>(h.bytes));
    QImageReader reader(&buffer, "bmp");
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(back.size(), QSize(384, 120));
    EXPECT_EQ(back.depth(), 1);
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(back.pixel(383, 119), qRgb(255, 255, 255));
}

TEST(LogoBitmap, RowsArePaddedBottomUpAndLeftmostPixelInTheHighBit)
{
    // 10 x 2: row 0 has black at columns 0 and 9, row 1 black at column 8.
    // Gray 128 is black, 129 white.
    QImage image(10, 2, QImage::Format_RGB32);
    image.fill(qRgb(129, 129, 129));
    image.setPixel(0, 0, qRgb(128, 128, 128));
    image.setPixel(9, 0, qRgb(0, 0, 0));
    image.setPixel(8, 1, qRgb(0, 0, 0));
    const QByteArray bmp = logo::monoBitmap(image);
    ASSERT_EQ(bmp.size(), 62 + 2 * 4);
    // Stored last row first, 4 bytes per row (10 bits padded with zero bits).
    EXPECT_EQ(bmp.mid(62), QByteArray::fromHex("ff400000"
                                               "7f800000"));
}

TEST(LogoBitmap, SavingReplacesTheFileAndFailsCleanly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("white.bmp"));
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(path, "previous contents"));
    logo::saveWhiteLogo(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), logo::whiteLogo());

    EXPECT_THROW(logo::saveWhiteLogo(dir.filePath(QStringLiteral("missing/white.bmp"))), EFDException);
    EXPECT_THROW(logo::saveMonoBitmap(QImage(), dir.filePath(QStringLiteral("empty.bmp"))), EFDException);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.bmp"))));
}

TEST(LogoPictureControl, PixelColoursKeepRedInTheLowByte)
{
    TPictureControl control;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(1, 0, qRgb(0x11, 0x22, 0x33));
    control.setPicture(image);
    EXPECT_EQ(control.pixel(1, 0), 0x332211u);
    control.setPixel(2, 1, 0x0000FFu); // red
    EXPECT_EQ(control.picture().pixel(2, 1), qRgb(255, 0, 0));
}

TEST(LogoPictureControl, OutsideReadsAllBitsSetAndIgnoresWrites)
{
    TPictureControl control;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    control.setPicture(image);
    for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {383, 119}}) {
        EXPECT_EQ(control.pixel(x, y), TPictureControl::kOutside) << x << "," << y;
        control.setPixel(x, y, TPictureControl::kWhite);
    }
    EXPECT_EQ(control.picture().size(), QSize(3, 2));
}

TEST(LogoPictureControl, BlankControlDrawsOnAWhiteSurfaceOfItsOwnSize)
{
    TPictureControl control(nullptr, 384, 120);
    EXPECT_TRUE(control.picture().isNull());
    control.setPixel(5, 5, TPictureControl::kBlack);
    ASSERT_EQ(control.picture().size(), QSize(384, 120));
    EXPECT_EQ(control.pixel(5, 5), TPictureControl::kBlack);
    EXPECT_EQ(control.pixel(383, 119), TPictureControl::kWhite);
}

TEST(LogoPictureControl, LoadingAFileThatIsNoPictureThrowsAndKeepsThePicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not.bmp"));
    ASSERT_NO_FATAL_FAILURE(qntest::writeFile(path, "this is not a bitmap"));
    TPictureControl control;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    control.setPicture(image);
    EXPECT_THROW(control.loadFromFile(path), EFDException);
    EXPECT_EQ(control.picture().size(), QSize(2, 2));
}

} // namespace
