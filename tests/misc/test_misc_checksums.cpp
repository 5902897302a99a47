/*
 * Tests TFDMisc's checksum helpers: the CRC-32 of files in three text forms, the MD5 of strings,
 * files and the rest of a stream, and MD5-based unique identifiers. A counting message pump
 * attached to one TFDMisc instance shows that file hashing calls processEvents while it reads. The
 * MD5 and identifier helpers are static.
 */
#include "misc/TFDMisc.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Implements IMessagePump by counting processEvents calls only, so the test can see whether the
// file-hashing loop yields.
struct CountingPump : IMessagePump {
    int calls = 0;
    void processEvents() override { ++calls; }
};

// Open and write results are not checked here; a failure would show up as a wrong checksum in the
// test.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// 200000 bytes of i mod 251: several read blocks. Its CRC-32 (A745C145) and
// MD5 were computed with Python's binascii.crc32 and hashlib.md5.
QByteArray patternBytes()
{
    // Qt::Uninitialized skips the zero fill because the loop overwrites every byte, and i % 251
    // keeps every value between 0 and 250.
    QByteArray b(200000, Qt::Uninitialized);
    for (int i = 0; i < b.size(); ++i)
        b[i] = static_cast<char>(i % 251);
    return b;
}

} // namespace

// GetCRC32 returns "$" followed by eight uppercase hex digits, and the UpperCase and LowerCase
// forms return the same digits without the "$". An empty file gives all zeros. A missing file, or
// a folder passed as a file, throws EInOutError.
TEST(MiscChecksums, Crc32OfFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *crc;
    };
    const Case cases[] = {
        {"empty.bin", QByteArray(), "$00000000"},
        {"check.txt", QByteArray("123456789"), "$CBF43926"}, // the CRC-32 check value
        {"pattern.bin", patternBytes(), "$A745C145"},
    };
    TFDMisc misc;
    CountingPump pump;
    misc.setMessagePump(&pump);
    for (const auto &c : cases) {
        const QString path = writeFile(dir, QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(misc.GetCRC32(path), QString::fromLatin1(c.crc)) << c.name;
        EXPECT_EQ(misc.crc32_UpperCase(path), QString::fromLatin1(c.crc).mid(1)) << c.name;
        EXPECT_EQ(misc.crc32_LowerCase(path), QString::fromLatin1(c.crc).mid(1).toLower()) << c.name;
    }
    EXPECT_GT(pump.calls, 3) << "the window is not kept responsive between blocks";

    EXPECT_THROW(misc.GetCRC32(dir.filePath(QStringLiteral("missing.bin"))), EInOutError);
    EXPECT_THROW(misc.crc32_LowerCase(dir.path()), EInOutError); // a folder cannot be read as a file
}

// MD5 of a QString hashes its UTF-8 bytes, in lower or upper case. md5File returns uppercase, or
// an empty string for a missing file. md5Bytes seeks by offset and origin, then hashes to the end
// of the device. On "abcdef", start 0 plus 3 from the beginning, start 1 plus 2 from the current
// position, and 3 back from the end all hash "def". A position past the end hashes empty input,
// while a negative position or a null device gives an empty string.
TEST(MiscChecksums, Md5OfTextsFilesAndStreams)
{
    struct TextCase {
        QString text;
        const char *md5;
    };
    const TextCase texts[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {QStringLiteral("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
        {QStringLiteral("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6"},
        {QStringLiteral("Цена"), "682fa8dbadd54fda355b27f124938c93"}, // hashed as UTF-8
    };
    for (const auto &c : texts) {
        EXPECT_EQ(TFDMisc::md5_LowerCase(c.text), QString::fromLatin1(c.md5));
        EXPECT_EQ(TFDMisc::md5_UpperCase(c.text), QString::fromLatin1(c.md5).toUpper());
    }

    QTemporaryDir dir;
    EXPECT_EQ(TFDMisc::md5File(writeFile(dir, QStringLiteral("check.txt"), "123456789")),
              QStringLiteral("25F9E794323B453885F5181F1B624D0B"));
    EXPECT_EQ(TFDMisc::md5File(writeFile(dir, QStringLiteral("pattern.bin"), patternBytes())),
              QStringLiteral("415D6E662118C229C6AD3F950C24702A"));
    EXPECT_TRUE(TFDMisc::md5File(dir.filePath(QStringLiteral("missing"))).isEmpty());

    const QString def = QStringLiteral("4ED9407630EB1000C0F6B63842DEFA7D");
    const QString empty = QStringLiteral("D41D8CD98F00B204E9800998ECF8427E");
    struct StreamCase {
        qint64 startAt;
        qint64 offset;
        TSeekOrigin origin;
        QString expected;
    };
    const StreamCase streams[] = {
        {0, 3, soBeginning, def},        {1, 2, soCurrent, def}, {0, -3, soEnd, def},
        {0, 10, soBeginning, empty}, // past the end: nothing left
        {0, -1, soBeginning, QString()},
    };
    for (const auto &c : streams) {
        QBuffer buffer;
        buffer.setData("abcdef");
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(c.startAt);
        EXPECT_EQ(TFDMisc::md5Bytes(&buffer, c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
    }
    EXPECT_TRUE(TFDMisc::md5Bytes(nullptr, 0, soBeginning).isEmpty());
}

// 200 rounds of three identifiers made back to back give 600 values, and each must be 32 uppercase
// hex digits unlike every one before it.
TEST(MiscChecksums, UniqueIdentifiers)
{
    const QRegularExpression upperHex32(QStringLiteral("^[0-9A-F]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        // Made back to back within the same millisecond, they must still differ.
        for (const QString &id :
             {TFDMisc::get_UnicByMD5(0), TFDMisc::get_UnicByMD5_UP(false, 1), TFDMisc::get_UnicByMD5_UP(true, 0)}) {
            EXPECT_TRUE(upperHex32.match(id).hasMatch()) << id.toStdString();
            EXPECT_FALSE(seen.contains(id)) << id.toStdString();
            seen.insert(id);
        }
    }
    EXPECT_TRUE(upperHex32.match(TFDMisc::get_UnicByMD5()).hasMatch());
}
