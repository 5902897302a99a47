// Picture helpers of the logo loader: gray levels, the error diffusion that
// turns a picture into pure black and white, and the 1-bit-per-pixel bitmap
// writer (also used for the all-white logo that deletes the register's logo).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <span>

namespace logo {

// The register's logo: at most 384 pixels wide and 120 high.
inline constexpr int kLogoWidth = 384;
inline constexpr int kLogoHeight = 120;
// A 384 x 120 bitmap with 1 bit per pixel: 62 bytes of headers and palette
// plus 120 rows of 48 bytes.
inline constexpr int kWhiteLogoSize = 5822;

// round(0.299 red + 0.587 green + 0.114 blue) in extended precision, ties to
// even. The colour has red in bits 0-7, green in 8-15 and blue in 16-23; the
// all-bits-set colour of a read outside the picture gives 255.
int grayLevel(quint32 colour);

// Error diffusion in place over a row-major buffer of gray levels with the
// given row stride: rows 0 to rows-1, columns 1 to stride-1 (column 0 is
// never visited). A cell of 128 or less becomes 0 and passes its value on, a
// larger one becomes 255 and passes on what it lacked to 255: half to the
// right, a quarter below, an eighth below right and below left. Neighbours are
// addressed by index, so the right neighbour of the last column is column 0
// of the next row; shares that would land outside the buffer are dropped.
void diffuse(std::span<qint32> cells, int stride, int rows);

// True when a diffused cell paints a white pixel.
inline bool isWhiteCell(qint32 value)
{
    return value > 128;
}

// Windows bitmap file, 1 bit per pixel, palette black (0) and white (1),
// bottom-up rows padded to 4 bytes. A pixel whose gray level is above 128 is
// written white, any other black.
QByteArray monoBitmap(const QImage &image);

// Writes monoBitmap(image) to fileName through a temporary file, so a failed
// write leaves an existing file as it was. Throws EFDException on failure.
void saveMonoBitmap(const QImage &image, const QString &fileName);

// The all-white 384 x 120 logo (kWhiteLogoSize bytes) and its writer.
QByteArray whiteLogo();
void saveWhiteLogo(const QString &fileName);

} // namespace logo
