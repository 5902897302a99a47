// Properties and picture operations of the logo loader.
#include "logo/TLoaderLogo.h"

#include "errors/TErrContainer.h"
#include "fd/TFiscalDevice.h"
#include "logo/LogoImage.h"
#include "misc/TFDMisc.h"
#include "misc/UiHooks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>

#include <algorithm>
#include <vector>

// The four settings members are each handed the loader when it is constructed; there is no other
// setup, so the device and the picture control stay empty until setFiscalDevice and setImage are
// called.
TLoaderLogo::TLoaderLogo(QObject *owner)
    : QObject(owner), fFolders(this), fDelimiters(this), fSettings(this), fEventsSettings(this)
{
}

TLoaderLogo::~TLoaderLogo() = default;

// Lowering the maximum also clips the image height, so height_Image never exceeds height_Max. For
// example, an image height of 120 becomes 96 when the maximum is set to 96. Raising the maximum
// leaves the image height as it is.
void TLoaderLogo::setheight_Max(qint32 v)
{
    fHeight_Max = v;
    if (fHeight_Image > v)
        fHeight_Image = v;
}

// The value is clamped to the current maximum, so the order of calls matters. Setting 150 while
// height_Max is 120 stores 120, even if the maximum is raised afterwards.
void TLoaderLogo::setheight_Image(qint32 v)
{
    fHeight_Image = std::min(v, fHeight_Max);
}

// Same rule as setheight_Max: a smaller maximum clips width_Image down to it.
void TLoaderLogo::setwidth_Max(qint32 v)
{
    fWidth_Max = v;
    if (fWidth_Image > v)
        fWidth_Image = v;
}

void TLoaderLogo::setwidth_Image(qint32 v)
{
    fWidth_Image = std::min(v, fWidth_Max);
}

TErrContainer *TLoaderLogo::container() const
{
    return fFiscalDevice ? fFiscalDevice->errContainer() : nullptr;
}

TFDMisc *TLoaderLogo::misc() const
{
    return fFiscalDevice ? fFiscalDevice->Misc() : nullptr;
}

// Transfers and the settings file need all three: the device, its utility component and its error
// container. Any one missing makes the callers return -16 or -1.
bool TLoaderLogo::components() const
{
    return fFiscalDevice && fFiscalDevice->Misc() && fFiscalDevice->errContainer();
}

// Without a device or error container the code is not recorded anywhere, and no error is raised.
void TLoaderLogo::setCode(int code)
{
    if (TErrContainer *c = container())
        c->setLastErrorCode(code);
}

// Paints white over min(height_Max, picture height) rows and min(width_Max, picture width)
// columns. For example, a 400 x 100 picture with maxima 384 x 120 clears 384 columns by 100 rows.
// Any exception becomes -1, and the control is repainted either way.
int TLoaderLogo::image_Clear_LOGO()
{
    TPictureControl *image = fImage.data();
    if (!image)
        return -1;
    int result = 0;
    try {
        // Writes outside the picture change nothing, so the walk stops at its edges.
        image->pixel(0, 0); // a blank control gets its surface here
        const int rows = std::min(fHeight_Max, qint32(image->picture().height()));
        const int columns = std::min(fWidth_Max, qint32(image->picture().width()));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                image->setPixel(c, r, TPictureControl::kWhite);
    } catch (...) {
        result = -1;
    }
    image->repaint();
    return result;
}

// A path that is missing or is a folder gives -16 before the components are checked. Neither early
// return is recorded in the error container; only the result of clearAndLoad is.
int TLoaderLogo::image_LoadFromFile(const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        return -16;
    if (!components() || !fImage)
        return -1;
    const int result = clearAndLoad(FileName);
    setCode(result);
    return result;
}

int TLoaderLogo::clearAndLoad(const QString &FileName)
{
    // The file is loaded only when clearing succeeded; a clearing failure is returned as it is.
    int result = image_Clear_LOGO();
    if (result == 0) {
        try {
            fImage->loadFromFile(FileName);
        } catch (...) {
            result = -1;
        }
        fImage->repaint();
    }
    return result;
}

// Always samples a fixed 384 x 120 block of the control into gray levels (46080 cells), whatever
// the picture's size, then dithers that block by error diffusion.
int TLoaderLogo::image_Convert_2_GrayScale()
{
    TPictureControl *image = fImage.data();
    if (!image)
        return -1;
    try {
        std::vector<qint32> cells(size_t(kBufferRows) * kBufferColumns, 0);
        for (int r = 0; r < kBufferRows; ++r)
            for (int c = 0; c < kBufferColumns; ++c)
                cells[size_t(r) * kBufferColumns + size_t(c)] = logo::grayLevel(image->pixel(c, r));
        logo::diffuse(cells, kBufferColumns, kBufferRows);

        // The redraw walks height_Max rows with a row stride of width_Max; a
        // cell beyond the buffer is never read and leaves its pixel as it is,
        // and pixels outside the picture cannot be drawn.
        const int rows = std::min(fHeight_Max, qint32(image->picture().height()));
        const int columns = std::min(fWidth_Max, qint32(image->picture().width()));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // The index is computed in 64 bits so that a large width_Max cannot overflow. With
                // width_Max equal to 384, every pixel (c, r) reads back its own cell r*384+c.
                const qint64 index = qint64(r) * fWidth_Max + c;
                if (index < 0 || index >= qint64(cells.size()))
                    continue;
                image->setPixel(
                    c, r, logo::isWhiteCell(cells[size_t(index)]) ? TPictureControl::kWhite : TPictureControl::kBlack);
            }
        }
        image->repaint();
        return 0;
    } catch (...) {
        return -1;
    }
}

// Works on a file, not on the control: it reads SaveFName, dithers the whole picture at its own
// size, and saves it over the same file as a 1-bit bitmap. An unreadable or empty picture, or any
// exception, gives -1.
int TLoaderLogo::image_Convert_2_GrayScale_ecrSrb(const QString &SaveFName)
{
    try {
        QImageReader reader(SaveFName);
        QImage picture = reader.read();
        const int width = picture.width();
        const int height = picture.height();
        if (picture.isNull() || width == 0 || height == 0)
            return -1;
        // RGB32 makes each scan line an array of QRgb, one per pixel, which the casts below rely
        // on.
        picture = picture.convertToFormat(QImage::Format_RGB32);
        std::vector<qint32> cells(size_t(width) * size_t(height), 0);
        for (int r = 0; r < height; ++r) {
            const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(r));
            for (int c = 0; c < width; ++c)
                cells[size_t(r) * size_t(width) + size_t(c)] = logo::grayLevel(TPictureControl::fromRgb(line[c]));
        }
        logo::diffuse(cells, width, height);
        for (int r = 0; r < height; ++r) {
            QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(r));
            for (int c = 0; c < width; ++c)
                line[c] = logo::isWhiteCell(cells[size_t(r) * size_t(width) + size_t(c)]) ? qRgb(255, 255, 255)
                                                                                          : qRgb(0, 0, 0);
        }
        logo::saveMonoBitmap(picture, SaveFName);
        return 0;
    } catch (...) {
        return -1;
    }
}

void TLoaderLogo::raiseStart(qint64 maxValue)
{
    // Progress events fire only when ActivePorgress is on and a handler has been assigned.
    if (fEventsSettings.ActivePorgress() && fOnStart)
        fOnStart(this, maxValue);
}

void TLoaderLogo::raiseProgress(qint64 value)
{
    if (fEventsSettings.ActivePorgress() && fOnProgress)
        fOnProgress(this, value);
}

void TLoaderLogo::raiseEnd()
{
    if (fEventsSettings.ActivePorgress() && fOnEnd)
        fOnEnd(this);
}

// Pumps through the first source that is available: the loader's own pump, then the utility
// component's pump, then the application's event loop. The event loop is used only on the
// application's thread, so from another thread, or without an application, nothing is processed.
void TLoaderLogo::pumpMessages()
{
    if (fPump) {
        fPump->processEvents();
        return;
    }
    if (TFDMisc *m = misc(); m && m->MessagePump()) {
        m->MessagePump()->processEvents();
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        QCoreApplication::processEvents();
}

void TLoaderLogo::alert(const QString &text)
{
    // A stopped command is no failure to show: the caller says it stopped.
    if (fFiscalDevice && fFiscalDevice->stopRequested())
        return;
    // Without a utility component the text is dropped.
    if (TFDMisc *m = misc())
        m->show_MyAlert(text);
}
