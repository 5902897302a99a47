// The picture control that holds the logo: a picture plus a drawing surface
// that reads and writes single pixels. The window shows it as its logo
// preview; the loader draws on it.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class TPictureControl : public QObject {
    Q_OBJECT
public:
    // Colour of a pixel read outside the picture: all bits set.
    static constexpr quint32 kOutside = 0xFFFFFFFFu;
    static constexpr quint32 kWhite = 0x00FFFFFFu;
    static constexpr quint32 kBlack = 0x00000000u;

    // width x height is the control's own size: a blank control gets a
    // picture of that size the first time its surface is used.
    explicit TPictureControl(QObject *owner = nullptr, int width = 384, int height = 120);
    ~TPictureControl() override;

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }

    // The picture (Format_RGB32); null while the control is blank.
    const QImage &picture() const { return fPicture; }
    void setPicture(const QImage &image);

    // Replaces the picture with the image in the file (any format Qt's image
    // readers accept). Throws EFDException when the file cannot be read.
    void loadFromFile(const QString &fileName);

    // Pixel colours: red in bits 0-7, green in 8-15, blue in 16-23.
    // A read outside the picture gives kOutside; a write outside is ignored.
    quint32 pixel(int x, int y);
    void setPixel(int x, int y, quint32 colour);

    // Tells the viewers (the window's preview) that the picture changed.
    void repaint();

    static quint32 fromRgb(QRgb rgb);
    static QRgb toRgb(quint32 colour);

Q_SIGNALS:
    void changed();

private:
    void ensureSurface();

    QImage fPicture;
    int fWidth;
    int fHeight;
};
