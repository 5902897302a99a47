/*
 * Keeps the logo as an RGB32 picture and gives single-pixel access to it. A blank control gets a
 * white surface of its own size on its first pixel call, and colours cross the interface as
 * integers with red in the low byte.
 */
#include "logo/TPictureControl.h"

#include "errors/TErrContainer.h"

#include <QImageReader>

TPictureControl::TPictureControl(QObject *owner, int width, int height) : QObject(owner), fWidth(width), fHeight(height)
{
}

TPictureControl::~TPictureControl() = default;

void TPictureControl::setPicture(const QImage &image)
{
    fPicture = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

void TPictureControl::loadFromFile(const QString &fileName)
{
    QImageReader reader(fileName);
    QImage image = reader.read();
    if (image.isNull())
        throw EFDException(QStringLiteral("Cannot load the picture \"%1\": %2").arg(fileName, reader.errorString()));
    setPicture(image);
}

void TPictureControl::ensureSurface()
{
    // A control with a zero or negative size stays blank, so every read gives kOutside and every
    // write is dropped.
    if (!fPicture.isNull() || fWidth <= 0 || fHeight <= 0)
        return;
    fPicture = QImage(fWidth, fHeight, QImage::Format_RGB32);
    fPicture.fill(Qt::white);
}

quint32 TPictureControl::pixel(int x, int y)
{
    ensureSurface();
    if (fPicture.isNull() || !fPicture.valid(x, y))
        return kOutside;
    return fromRgb(fPicture.pixel(x, y));
}

void TPictureControl::setPixel(int x, int y, quint32 colour)
{
    ensureSurface();
    if (fPicture.isNull() || !fPicture.valid(x, y))
        return;
    fPicture.setPixel(x, y, toRgb(colour));
}

void TPictureControl::repaint()
{
    Q_EMIT changed();
}

quint32 TPictureControl::fromRgb(QRgb rgb)
{
    // Alpha is dropped: pure red gives 0x0000FF and pure blue 0xFF0000.
    return quint32(qRed(rgb)) | quint32(qGreen(rgb)) << 8 | quint32(qBlue(rgb)) << 16;
}

QRgb TPictureControl::toRgb(quint32 colour)
{
    return qRgb(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}
