// CRC-32 and MD5 of files, streams and texts; unique identifiers.
#include "misc/TFDMisc.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <chrono>
#include <zlib.h>

namespace {

// Files are read in blocks of this size, so memory use stays fixed whatever the file size;
// pumpMessages is called once per block.
constexpr qint64 kCrcBlock = 64 * 1024;

// Each digest byte becomes two hex digits (16 MD5 bytes give 32 characters); upper picks the
// letter case.
QString md5Hex(const QByteArray &digest, bool upper)
{
    const QString hex = QString::fromLatin1(digest.toHex());
    return upper ? hex.toUpper() : hex;
}

// Milliseconds since the machine started (the monotonic clock).
qint64 tickCount()
{
    using namespace std::chrono;
    // Only differences between readings carry meaning; the value goes into identifiers next to the
    // wall-clock parts so they differ even when the wall clock repeats.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The clock parts of an identifier: local date and time without separators
// or leading zeros.
QString clockParts(const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day()) +
           QString::number(t.hour()) + QString::number(t.minute()) + QString::number(t.second()) +
           QString::number(t.msec());
}

// Two identifiers made in the same millisecond would otherwise only differ
// by chance; a process-wide sequence number keeps them apart.
QString sequenceNumber()
{
    // Atomic, so identifiers made on several threads at once still get distinct numbers; the first
    // call returns 1.
    static std::atomic<quint64> counter{0};
    return QString::number(++counter);
}

} // namespace

// Returns "$" followed by exactly eight uppercase hex digits, zero-padded: a checksum of 0x1A2B
// gives "$00001A2B". Open or read failures throw EInOutError rather than returning a value.
QString TFDMisc::GetCRC32(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open \"%1\": %2").arg(fileName, file.errorString()).toStdString());
    // crc32 with a null buffer returns zlib's starting value, which each block then updates.
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray block(kCrcBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), kCrcBlock);
        if (n < 0)
            throw EInOutError(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString()).toStdString());
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), static_cast<uInt>(n));
        pumpMessages();
    }
    return QStringLiteral("$%1").arg(static_cast<quint32>(crc), 8, 16, QChar(u'0')).toUpper();
}

// Drops the leading "$" and lowers the letters: "$00001A2B" becomes "00001a2b"; errors propagate
// from GetCRC32.
QString TFDMisc::crc32_LowerCase(const QString &fileName)
{
    return GetCRC32(fileName).mid(1).toLower();
}

QString TFDMisc::crc32_UpperCase(const QString &fileName)
{
    return GetCRC32(fileName).mid(1);
}

// Uppercase hex of the whole file; an empty string stands for "could not open or read", never for
// an empty file.
QString TFDMisc::md5File(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return md5Hex(hash.result(), true);
}

// The start is Offset from the origin: with Offset -16, soEnd and a 100-byte device the hash
// covers bytes 84 to 99. A start before 0 gives an empty string; a start past the end hashes
// nothing.
QString TFDMisc::md5Bytes(QIODevice *fs, qint64 Offset, TSeekOrigin Origin)
{
    // A sequential device cannot seek, so it is refused before any position is computed.
    if (!fs || !fs->isReadable() || fs->isSequential())
        return {};
    qint64 position = Offset;
    if (Origin == soCurrent)
        position += fs->pos();
    else if (Origin == soEnd)
        position += fs->size();
    if (position < 0)
        return {};
    if (position > fs->size())
        position = fs->size(); // past the end: nothing left to hash
    if (!fs->seek(position))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(fs))
        return {};
    return md5Hex(hash.result(), true);
}

QString TFDMisc::md5_LowerCase(const QString &targetString)
{
    // The text is hashed as UTF-8, so the same text always gives the same digest whatever its
    // source.
    return md5Hex(QCryptographicHash::hash(targetString.toUtf8(), QCryptographicHash::Md5), false);
}

QString TFDMisc::md5_UpperCase(const QString &targetString)
{
    return md5Hex(QCryptographicHash::hash(targetString.toUtf8(), QCryptographicHash::Md5), true);
}

QString TFDMisc::get_UnicByMD5()
{
    return get_UnicByMD5(100);
}

// The time is read before the random pause of 0 to sleep_MaxValue - 1 ms, while the tick count is
// read after it, so the two parts drift apart by the pause.
QString TFDMisc::get_UnicByMD5(int sleep_MaxValue)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (sleep_MaxValue > 0)
        QThread::msleep(QRandomGenerator::global()->bounded(sleep_MaxValue));
    return md5_UpperCase(QString::number(tickCount()) + clockParts(now) + u'-' + sequenceNumber());
}

QString TFDMisc::get_UnicByMD5_UP(bool toRandomize, int maxRandomValue)
{
    // The shared generator is seeded by the system, so there is nothing to re-seed.
    Q_UNUSED(toRandomize);
    const QDateTime now = QDateTime::currentDateTime();
    // A non-positive maximum falls back to 100000, since bounded needs a positive bound.
    const int bound = maxRandomValue > 0 ? maxRandomValue : 100000;
    const QString random = QString::number(QRandomGenerator::global()->bounded(bound));
    return md5_UpperCase(QString::number(tickCount()) + clockParts(now) + random + u'-' + sequenceNumber());
}
