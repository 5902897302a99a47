/*
 * Turns pictures into the register's 1-bit logo format. grayLevel reduces a colour to one 0-255
 * level, and diffuse dithers a buffer of such levels to pure 0 and 255. monoBitmap writes a
 * Windows 1-bit bitmap straight from a picture by thresholding each gray level at 128, without
 * diffusion. saveMonoBitmap and saveWhiteLogo both go through one helper that writes via QSaveFile
 * and throws EFDException on any failure.
 */
#include "logo/LogoImage.h"

#include "errors/TErrContainer.h"
#include "logo/TPictureControl.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace logo {

int grayLevel(quint32 colour)
{
    const long double red = colour & 0xFF;
    const long double green = colour >> 8 & 0xFF;
    const long double blue = colour >> 16 & 0xFF;
    // The weights add up to 1, so pure white gives exactly 255. Red 128 alone gives 0.299 x 128 =
    // 38.272, which rounds to 38.
    const long double gray = 0.299L * red + 0.587L * green + 0.114L * blue;
    // The default rounding mode rounds to the nearest integer, ties to even.
    return int(std::nearbyintl(gray));
}

void diffuse(std::span<qint32> cells, int stride, int rows)
{
    const qsizetype count = qsizetype(cells.size());
    auto share = [&](qsizetype index, qint32 amount) {
        if (index >= 0 && index < count)
            cells[size_t(index)] += amount;
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 1; c < stride; ++c) {
            const qsizetype i = qsizetype(r) * stride + c;
            // Indexes only grow with r and c, so once one lies past the buffer every later one
            // does too, and the pass ends.
            if (i >= count)
                return;
            const qint32 v = cells[size_t(i)];
            qint32 e;
            qint32 sign;
            // A cell of 100 becomes 0 and passes 50, 25, 12 and 12; a cell of 200 becomes 255 and
            // passes -27, -13, -6 and -6. The shifts round down, so part of the error is lost. A
            // value below 0 or above 255 passes nothing, because max clamps its error to 0.
            if (v <= 128) {
                e = std::max(v, 0);
                sign = 1;
                cells[size_t(i)] = 0;
            } else {
                e = std::max(255 - v, 0);
                sign = -1;
                cells[size_t(i)] = 255;
            }
            share(i + 1, sign * (e >> 1));
            share(i + stride, sign * (e >> 2));
            share(i + stride + 1, sign * (e >> 3));
            share(i + stride - 1, sign * (e >> 3));
        }
    }
}

namespace {

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

QByteArray monoBitmap(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    // Each row is rounded up to whole 32-bit words: width 384 gives 48 bytes, width 1 gives 4.
    const int rowBytes = (width + 31) / 32 * 4;
    const quint32 pixelBytes = quint32(rowBytes) * quint32(height);
    // 14 bytes of file header, 40 of info header and two 4-byte palette entries.
    const quint32 offset = 14 + 40 + 8;

    QByteArray out;
    out.reserve(int(offset + pixelBytes));
    out.append("BM", 2);
    // File size field: for 384 x 120 this is 62 + 48 x 120 = 5822.
    put32(out, offset + pixelBytes);
    put16(out, 0);
    put16(out, 0);
    put32(out, offset);
    put32(out, 40); // info header size
    put32(out, quint32(width));
    put32(out, quint32(height)); // positive: rows bottom-up
    put16(out, 1);               // planes
    put16(out, 1);               // bits per pixel
    put32(out, 0);               // no compression
    put32(out, pixelBytes);
    put32(out, 0); // pixels per metre, x and y: not given
    put32(out, 0);
    put32(out, 2);          // colours used
    put32(out, 0);          // all important
    put32(out, 0x00000000); // palette entry 0: black
    put32(out, 0x00FFFFFF); // palette entry 1: white

    QByteArray row(rowBytes, '\0');
    // Rows go from the bottom of the picture up to match the positive height. The row buffer is
    // cleared each time because the inner loop only sets bits.
    for (int y = height - 1; y >= 0; --y) {
        row.fill('\0');
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (grayLevel(TPictureControl::fromRgb(line[x])) > 128)
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

static void saveBytes(const QByteArray &bytes, const QString &fileName)
{
    QSaveFile file(fileName);
    // Short-circuits, so write and commit are skipped once a step fails; an uncommitted QSaveFile
    // is discarded. The error text comes from the file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFDException(QStringLiteral("Cannot write the bitmap \"%1\": %2").arg(fileName, file.errorString()));
}

void saveMonoBitmap(const QImage &image, const QString &fileName)
{
    // A null picture has width and height 0, so without this check it would be written as a bare
    // 62-byte header with no pixels.
    if (image.isNull())
        throw EFDException(QStringLiteral("Cannot write an empty bitmap to \"%1\"").arg(fileName));
    saveBytes(monoBitmap(image), fileName);
}

QByteArray whiteLogo()
{
    QImage white(kLogoWidth, kLogoHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    return monoBitmap(white);
}

void saveWhiteLogo(const QString &fileName)
{
    saveBytes(whiteLogo(), fileName);
}

} // namespace logo
