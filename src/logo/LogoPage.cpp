/*
 * Checks a logo file before it goes to the register, sends it, and writes the all-white logo.
 * checkLogoFile reads at most the first 1024 bytes and recognises the format by its opening bytes.
 * For a BMP it reads the header fields itself to judge truncation, size, bit depth and
 * compression, returning the first failing verdict with a message; other formats are judged
 * through QImageReader. sendLogo passes the file to the loader in two steps and records each
 * result code in the device's error container.
 */
#include "logo/LogoPage.h"

#include "errors/ErrorFolders.h"
#include "errors/TErrContainer.h"
#include "fd/TFiscalDevice.h"
#include "logo/LogoImage.h"
#include "logo/TLoaderLogo.h"
#include "misc/SafeFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

namespace logo {

namespace {

QString quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

// The common picture formats by their first bytes; empty when none matches.
QString formatOfContent(const QByteArray &head)
{
    struct Magic {
        QByteArray bytes;
        int offset;
        const char *format;
    };
    // Checked in order, and the first match wins. The WebP mark sits at offset 8 because the file
    // opens with a RIFF container header. A head too short for a mark yields a shorter slice from
    // mid, which never compares equal, so short files fall through to an empty result.
    static const Magic kMagic[] = {
        {QByteArray("BM", 2), 0, "BMP"},
        {QByteArray("\x89PNG", 4), 0, "PNG"},
        {QByteArray("\xFF\xD8\xFF", 3), 0, "JPEG"},
        {QByteArray("GIF8", 4), 0, "GIF"},
        {QByteArray("II*\0", 4), 0, "TIFF"},
        {QByteArray("MM\0*", 4), 0, "TIFF"},
        {QByteArray("WEBP", 4), 8, "WebP"},
        {QByteArray("\0\0\1\0", 4), 0, "ICO"},
    };
    for (const Magic &m : kMagic)
        if (head.mid(m.offset, m.bytes.size()) == m.bytes)
            return QLatin1String(m.format);
    return QString();
}

TLogoFileCheck refused(TLogoFileCheck check, TLogoFileCheck::Verdict verdict, const QString &message)
{
    // Works on a copy taken by value, so the format and size already found travel into the
    // returned verdict.
    check.verdict = verdict;
    check.message = message;
    return check;
}

QString convertFirst()
{
    return QStringLiteral("convert it first to a BMP of 1 bit per pixel, at most %1 x %2 pixels.")
        .arg(kLogoWidth)
        .arg(kLogoHeight);
}

} // namespace

QString cannotCreateFolder(const QString &folder)
{
    return QStringLiteral("Cannot create folder %1, create it manually.").arg(quoted(folder));
}

QString settingsFolder(QString *error)
{
    return qn::errors::toolFilesFolder(qn::errors::TToolFiles::Settings, QString(), error);
}

QString whiteLogoFolder(QString *error)
{
    return qn::errors::toolFilesFolder(qn::errors::TToolFiles::Data, QString(), error);
}

bool pictureSize(const QString &fileName, QSize &size, QString *error)
{
    // Decodes the whole picture, not just its header. On failure size is left untouched, and error
    // is filled only when given.
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    size = image.size();
    return true;
}

bool fitsTheRegister(const QSize &size)
{
    // Both edges are inclusive: 384 x 120 fits, 385 x 120 does not, and an empty size also passes.
    return size.width() <= kLogoWidth && size.height() <= kLogoHeight;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

TLogoFileCheck checkLogoFile(const QString &fileName)
{
    TLogoFileCheck check;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refused(check, TLogoFileCheck::Unreadable,
                       QStringLiteral("Cannot read %1: %2").arg(quoted(fileName), file.errorString()));
    // Headers and palette of a BMP fit in the first bytes; the rest is only counted.
    const QByteArray head = file.read(1024);
    const qint64 fileSize = file.size();
    check.format = formatOfContent(head);

    // Non-BMP files are refused in every case; this branch only picks the verdict and message. An
    // invalid size from the reader leaves the check's size unset, so only a picture known to be
    // too large gets WrongSize and every other one gets NotMonoBitmap.
    if (check.format != QLatin1String("BMP")) {
        QImageReader reader(fileName);
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        if (size.isValid())
            check.size = size;
        if (check.format.isEmpty())
            check.format = QString::fromLatin1(reader.format()).toUpper();
        if (check.format.isEmpty())
            return refused(check, TLogoFileCheck::Unreadable,
                           QStringLiteral("%1 is not a picture the tool can read.").arg(quoted(fileName)));
        if (check.size.isValid() && !fitsTheRegister(check.size))
            return refused(check, TLogoFileCheck::WrongSize, kWrongSize);
        return refused(check, TLogoFileCheck::NotMonoBitmap,
                       QStringLiteral("%1 is a %2 picture, not a BMP; the register takes the file as it is: %3")
                           .arg(quoted(fileName), check.format, convertFirst()));
    }

    // BMP: file header (14 bytes), then an info header of 12 (OS/2) or at least 40 bytes.
    const auto *p = reinterpret_cast<const uchar *>(head.constData());
    const auto broken = [&] {
        return refused(check, TLogoFileCheck::Unreadable,
                       QStringLiteral("%1 is not a valid BMP picture: its header is damaged.").arg(quoted(fileName)));
    };
    // Fewer than 18 bytes leaves the info-header size field unreadable. The verdict is Truncated
    // when the whole file is that short, and a damaged header otherwise.
    if (head.size() < 18)
        return fileSize < 18 ? refused(check, TLogoFileCheck::Truncated,
                                       QStringLiteral("%1 is cut short: %2 bytes, not even a whole BMP header.")
                                           .arg(quoted(fileName))
                                           .arg(fileSize))
                             : broken();
    // Pixel data offset at byte 10 and info-header size at byte 14, both little-endian as BMP
    // stores them.
    const quint32 pixelOffset = qFromLittleEndian<quint32>(p + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    qint64 width = 0, height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;
    // OS/2 core header: 16-bit width and height at 18 and 20, bit count at 24, and no compression
    // field, so compression stays 0.
    if (infoSize == 12 && head.size() >= 26) {
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
        bitsPerPixel = qFromLittleEndian<quint16>(p + 24);
    } else if (infoSize >= 40 && infoSize <= 1024 && head.size() >= 34) {
        width = qFromLittleEndian<qint32>(p + 18);
        height = qAbs(qint64(qFromLittleEndian<qint32>(p + 22)));
        bitsPerPixel = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
    } else if (fileSize < 14 + qint64(infoSize)) {
        return refused(check, TLogoFileCheck::Truncated,
                       QStringLiteral("%1 is cut short: %2 bytes, the BMP header alone needs %3.")
                           .arg(quoted(fileName))
                           .arg(fileSize)
                           .arg(14 + qint64(infoSize)));
    } else {
        return broken();
    }
    // Besides positive dimensions and a bit depth of 1 to 32, the pixels may not start inside the
    // headers.
    if (width < 1 || height < 1 || bitsPerPixel < 1 || bitsPerPixel > 32 || pixelOffset < 14 + infoSize)
        return broken();
    // Capped at 2^30 so the conversion to int cannot overflow; a capped size still fails
    // fitsTheRegister.
    check.size = QSize(int(qMin<qint64>(width, 1 << 30)), int(qMin<qint64>(height, 1 << 30)));

    if (compression == 0) {
        // Only an uncompressed BMP's length follows from its header. Width 384 at 1 bit gives
        // 48-byte rows, so a 384 x 120 logo with a 62-byte offset needs 5822 bytes.
        const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        const qint64 needed = qint64(pixelOffset) + rowBytes * height;
        if (fileSize < needed)
            return refused(check, TLogoFileCheck::Truncated,
                           QStringLiteral("%1 is cut short: it has %2 of the %3 bytes its header announces.")
                               .arg(quoted(fileName))
                               .arg(fileSize)
                               .arg(needed));
    }
    // The order of checks decides the verdict. A cut-short file is reported before its size, and a
    // 500 x 200 picture of 24 bits gets WrongSize rather than NotMonoBitmap. Bit depth is checked
    // before compression.
    if (!fitsTheRegister(check.size))
        return refused(check, TLogoFileCheck::WrongSize, kWrongSize);
    if (bitsPerPixel != 1)
        return refused(check, TLogoFileCheck::NotMonoBitmap,
                       QStringLiteral("%1 has %2 bits per pixel; the register takes 1 bit per pixel only: %3")
                           .arg(quoted(fileName))
                           .arg(bitsPerPixel)
                           .arg(convertFirst()));
    if (compression != 0)
        return refused(check, TLogoFileCheck::NotMonoBitmap,
                       QStringLiteral("%1 is a compressed BMP; the register takes it uncompressed only: %2")
                           .arg(quoted(fileName), convertFirst()));
    check.verdict = TLogoFileCheck::Fits;
    return check;
}

int sendLogo(TLoaderLogo &loader, const QString &fileName)
{
    // Returns -1 without touching the loader when there is no device or no error container.
    TErrContainer *errors = loader.FiscalDevice() ? loader.FiscalDevice()->errContainer() : nullptr;
    if (!errors)
        return -1;
    // Each step's code is stored as the last error, so after a failure the container holds that
    // step's code. The second step runs only when the first returned 0.
    int code = loader.image_LoadFromFile(fileName);
    errors->setLastErrorCode(code);
    if (code != 0)
        return code;
    code = loader.load_FromFile(fileName);
    errors->setLastErrorCode(code);
    return code;
}

QString writeWhiteLogo(const QString &folder, QString *error)
{
    // An empty folder is refused without trying to create it. An existing folder is used as it is;
    // any other is created together with its parents.
    if (folder.isEmpty() || (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))) {
        if (error)
            *error = cannotCreateFolder(folder);
        return QString();
    }
    // Returns the full path on success and an empty string on any failure, with the reason in
    // error when given.
    const QString file = QDir(folder).filePath(kWhiteLogoName);
    QString why;
    if (!qn::files::writeFile(file, whiteLogo(), qn::files::TTarget::OwnFolder, &why)) {
        if (error)
            *error = why;
        return QString();
    }
    return file;
}

} // namespace logo
