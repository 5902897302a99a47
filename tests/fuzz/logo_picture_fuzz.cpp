// Reading a picture file for the receipt logo and turning it into the
// register's black-and-white bitmap.
//
// Input: the file's bytes (any format the picture readers take). A file the
// size check reads is also one the picture control loads, at the same size;
// a picture that fits the register converts to pure black and white, is
// written as a 1-bit bitmap of the same size, and converting that bitmap
// again changes nothing.
#include "FuzzCheck.h"

#include "logo/LogoImage.h"
#include "logo/LogoPage.h"
#include "logo/TLoaderLogo.h"
#include "logo/TPictureControl.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <exception>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

bool blackAndWhite(const QImage &image, QSize size)
{
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0x00FFFFFF;
            if (c != 0 && c != 0x00FFFFFF)
                return false;
        }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *bytes, size_t size)
{
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    // No suffix: the readers go by the content, as for a misnamed file.
    const QString path = dir.filePath(QStringLiteral("picture"));
    const QString converted = dir.filePath(QStringLiteral("converted.bmp"));
    const QByteArray file(reinterpret_cast<const char *>(bytes), qsizetype(size));
    writeBytes(path, file);

    QSize pictureSize;
    TPictureControl control;
    if (!logo::pictureSize(path, pictureSize)) {
        bool refused = false;
        try {
            control.loadFromFile(path);
        } catch (const std::exception &) {
            refused = true;
        }
        FUZZ_CHECK(refused);
        return 0;
    }
    if (!logo::fitsTheRegister(pictureSize))
        return 0; // refused before anything is sent
    FUZZ_CHECK(pictureSize.width() > 0 && pictureSize.height() > 0);

    control.loadFromFile(path);
    FUZZ_CHECK(control.picture().size() == pictureSize);
    TLoaderLogo loader;
    loader.setImage(&control);
    FUZZ_CHECK(loader.image_Convert_2_GrayScale() == 0);
    FUZZ_CHECK(control.picture().size() == pictureSize);
    FUZZ_CHECK(blackAndWhite(control.picture(), pictureSize));

    writeBytes(converted, file);
    FUZZ_CHECK(loader.image_Convert_2_GrayScale_ecrSrb(converted) == 0);
    const QByteArray bitmap = fileBytes(converted);
    const int rowBytes = (pictureSize.width() + 31) / 32 * 4;
    FUZZ_CHECK(bitmap.startsWith("BM"));
    FUZZ_CHECK(bitmap.size() == 62 + rowBytes * pictureSize.height());
    const QImage read = QImageReader(converted).read();
    FUZZ_CHECK(read.size() == pictureSize);
    FUZZ_CHECK(blackAndWhite(read, pictureSize));
    FUZZ_CHECK(loader.image_Convert_2_GrayScale_ecrSrb(converted) == 0);
    FUZZ_CHECK(fileBytes(converted) == bitmap);
    return 0;
}
