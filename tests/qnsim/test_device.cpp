// Commands of the virtual register, without a line: answer fields and result codes.
#include "qnsim/SimDevice.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qnsim;

namespace {

// Answer fields of format 2 (the first is the result code).
QList<QByteArray> run(TSimDevice &d, quint16 cmd, const QByteArray &data)
{
    // execute needs no serial line, so the answers come straight from the device object.
    return splitFields(d.execute(cmd, data).data);
}

int resultCode(TSimDevice &d, quint16 cmd, const QByteArray &data)
{
    // value(0) gives an empty field when the answer is empty, and toInt turns that into 0, so an
    // empty answer reads as success here.
    return run(d, cmd, data).value(0).toInt();
}

// "P" text as the service tool composes it: P, PLU, VAT, stock, price type,
// price, an empty field, stock quantity, single sale, four barcodes, name.
QByteArray programText(const QList<QByteArray> &fields)
{
    // Every field, including the last one, is followed by a tab, which splitFields ignores at the
    // end.
    QByteArray out = "P\t";
    for (const QByteArray &f : fields)
        out += f + '\t';
    return out;
}

// The indexes of this list are: 0 PLU, 1 VAT byte, 2 stock group, 3 price type, 4 price, 5 unused,
// 6 stock quantity, 7 single sale, 8 to 11 barcodes, and 12 name.
const QList<QByteArray> kBread = {"7", "\xC0", "1", "0", "12.50", "", "0.000", "0", "", "", "", "", "Hleb"};

struct DeviceTest : ::testing::Test {
    TSimDevice dev;
    void program(int plu, const QByteArray &name = "x")
    {
        QList<QByteArray> f = kBread;
        f[0] = QByteArray::number(plu);
        f[12] = name;
        // ASSERT_EQ here only leaves this helper, so the calling test goes on after a refusal.
        ASSERT_EQ(resultCode(dev, 107, programText(f)), 0) << plu;
    }
};

} // namespace

TEST(SimDeviceFields, SplitAtTab)
{
    struct Case {
        QByteArray text;
        QList<QByteArray> fields;
    } cases[] = {
        {"0\t5\t", {"0", "5"}}, {"a\t\tb", {"a", "", "b"}}, {"\tx\t", {"", "x"}}, {"", {}}, {"\t", {""}},
    };
    // A trailing tab ends the last field and does not open an empty one. A leading or doubled tab
    // does give an empty field, and empty text gives no fields.
    for (const Case &c : cases)
        EXPECT_EQ(splitFields(c.text), c.fields) << c.text.constData();
}

TEST_F(DeviceTest, StatusAndIdentificationAnswers)
{
    // Command 74 answers with the result code alone. Command 90 with "#" answers with the short
    // identity, and with an empty argument it answers with the long identity. In the long answer
    // the result code comes first, so its field 7 matches longFields[6].
    EXPECT_EQ(run(dev, 74, ""), QList<QByteArray>{"0"});
    const auto a = run(dev, 90, "#\t");
    EXPECT_EQ(a.size(), 11); // result code and ten short fields
    EXPECT_EQ(a[0], "0");
    const auto b = run(dev, 90, "\t");
    ASSERT_EQ(b.size(), 9); // result code, name, revision, date, time, checksum, switches, serial, FM
    EXPECT_EQ(b[1], "VR-71QN");
    EXPECT_EQ(b[7], dev.identity().longFields[6]);
    EXPECT_EQ(resultCode(dev, 999, ""), code::InvalidCommand);
}

TEST_F(DeviceTest, ProgramAndReadAnArticle)
{
    const QByteArray name = "\xDE"
                            "abac \xC1\xE5\xEE"; // Šabac Бео in register bytes
    QList<QByteArray> f = kBread;
    f[4] = "1.015"; // rounded half to even: 1.02
    f[6] = "-2.5";  // stock quantity may be negative
    f[7] = "1";
    f[8] = "8600000000017";
    f[12] = name;
    ASSERT_EQ(run(dev, 107, programText(f)), QList<QByteArray>{"0"});
    // The read answer has its own order: PLU, VAT, stock group, price type, price, turnover, sold
    // quantity, stock quantity, single sale, four barcodes and name. Money has two decimals and
    // quantities have three.
    EXPECT_EQ(run(dev, 107, "R\t7\t"), (QList<QByteArray>{"0", "7", "\xC0", "1", "0", "1.02", "0.00", "0.000", "-2.500",
                                                          "1", "8600000000017", "", "", "", name}));
    // F searches upward from its argument and L searches downward, and each answers with the PLU
    // it finds.
    EXPECT_EQ(run(dev, 107, "F\t1\t"), (QList<QByteArray>{"0", "7"}));
    EXPECT_EQ(run(dev, 107, "L\t24000\t"), (QList<QByteArray>{"0", "7"}));
}

TEST_F(DeviceTest, ReprogrammingKeepsTheSalesCounters)
{
    // An article put straight into the store stands for one already sold. Programming PLU 7
    // replaces its name but keeps its turnover and sold quantity.
    TSimArticle a;
    a.plu = 7;
    a.turnover = 5000;
    a.soldQty = 2000;
    dev.articles().put(a);
    program(7, "new");
    const TSimArticle *now = dev.articles().find(7);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->name, QByteArray("new"));
    EXPECT_EQ(now->turnover, 5000);
    EXPECT_EQ(now->soldQty, 2000);
}

TEST_F(DeviceTest, FindReadAndDeleteWithGaps)
{
    // No articles: F and L find nothing.
    EXPECT_EQ(resultCode(dev, 107, "F\t1\t"), code::PluNotFound);
    EXPECT_EQ(resultCode(dev, 107, "L\t24000\t"), code::PluNotFound);
    // The cases run in order on one device, so deleting changes later answers. After D of 5, the
    // search from 1 finds 9, and D with A also removes PLU 9. An unknown PLU inside the range
    // gives -111004, while a PLU of 0 or 24001 gives -112202.
    program(5);
    program(9);
    struct Case {
        QByteArray text;
        QList<QByteArray> answer;
    } cases[] = {
        {"F\t1\t", {"0", "5"}},   {"F\t6\t", {"0", "9"}},  {"L\t24000\t", {"0", "9"}}, {"L\t8\t", {"0", "5"}},
        {"F\t10\t", {"-111004"}}, {"R\t6\t", {"-111004"}}, {"R\t0\t", {"-112202"}},    {"R\t24001\t", {"-112202"}},
        {"R\tx\t", {"-112102"}},  {"R\t", {"-112102"}},    {"X\t1\t", {"-112201"}},    {"\t", {"-112101"}},
        {"D\t6\t", {"-111004"}},  {"D\t5\t", {"0"}},       {"F\t1\t", {"0", "9"}},     {"D\tA\t\t", {"0"}},
        {"F\t1\t", {"-111004"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(dev, 107, c.text), c.answer) << c.text.constData();
}

// Each case changes one field of an otherwise valid article. The last two digits of the code are
// the field index plus 2, so a price of -1 at index 4 gives -112206. Codes starting -1121 mark an
// empty or unreadable field, and codes starting -1122 mark a value that is refused.
TEST_F(DeviceTest, ProgrammingRefusesValuesOutOfRange)
{
    // Parameter numbers count "P" as parameter 1.
    struct Case {
        int index; // in kBread
        QByteArray value;
        int code;
    } cases[] = {
        {0, "0", -112202},
        {0, "24001", -112202},
        {0, "x", -112102},
        {1, "", -112103},
        {1, "\xC0\xC1", -112203},
        {2, "0", -112204},
        {2, "100", -112204},
        {3, "2", -112205},
        {3, "", -112105},
        {4, "-1", -112206},
        {4, "1.2.3", -112106},
        {4, "100000000.00", -112206},
        {6, "", -112108},
        {7, "2", -112209},
        {8, "12345678901234", -112210},
        {11, "12345678901234", -112213},
        {12, QByteArray(41, 'n'), -112214},
    };
    for (const Case &c : cases) {
        QList<QByteArray> f = kBread;
        f[c.index] = c.value;
        EXPECT_EQ(resultCode(dev, 107, programText(f)), c.code) << c.index << " " << c.value.constData();
    }
    // The text stops after the stock group, so the price type is the first field missing.
    EXPECT_EQ(resultCode(dev, 107, "P\t7\t\xC0\t1\t"), -112105); // parameters missing
    // No refused case stored anything.
    EXPECT_EQ(dev.articles().count(), 0);
    // Limits themselves are accepted.
    QList<QByteArray> f = kBread;
    // The largest accepted values are PLU 24000, stock group 99 and a 40-byte name.
    f[0] = "24000";
    f[2] = "99";
    f[12] = QByteArray(40, 'n');
    EXPECT_EQ(resultCode(dev, 107, programText(f)), 0);
}

TEST(SimDeviceFormat1, AnswersWithoutResultFieldAndFlagsRefusals)
{
    TSimDevice dev(Protocol::Type1);
    const TSimAnswer a = dev.execute(90, "#");
    // Format 1 answers carry no result code and separate fields with commas. A refusal shows only
    // in the refused flag and the status bits.
    EXPECT_EQ(splitFields(a.data, ',').size(), 10);
    EXPECT_FALSE(a.refused);
    const TSimAnswer b = dev.execute(90, "");
    EXPECT_EQ(b.data, QByteArray("VR-71QN,1.05.02 12.03.2024 10:15,A3F1,00000000,VQ000123,58000123"));
    EXPECT_EQ(dev.execute(74, "").data, QByteArray());

    const TSimAnswer refused = dev.execute(107, "R\t1\t");
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.data.isEmpty());
    EXPECT_EQ(refused.status[0] & 0x21, 0x21); // general error and syntax error
    const TSimAnswer unknown = dev.execute(999, "");
    EXPECT_EQ(unknown.status[0] & 0x22, 0x22);          // general error and invalid command
    EXPECT_EQ(dev.execute(74, "").status[0] & 0x23, 0); // bits do not stick
}

namespace {

// A small valid logo: 1-bit BMP of 16 x 4.
QByteArray tinyBmp(int width = 16, int height = 4)
{
    // The offsets follow the BMP layout. The header starts with the BM signature, holds the info
    // header size 40 at offset 14, the width little-endian at 18, the height at 22, one plane at
    // 26 and one bit per pixel at 28. Pixel data starts at 62.
    QByteArray b(62 + 4 * height, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b[14] = 40;
    b[18] = char(width & 0xFF);
    b[19] = char(width >> 8);
    b[22] = char(height);
    b[26] = 1;
    b[28] = 1;
    // The varying pixel bytes make a lost or reordered chunk show up as different stored bytes.
    for (int i = 62; i < b.size(); ++i)
        b[i] = char(i * 7);
    return b;
}

// Uploads a file the way the logo loader does; returns the answer of UPDATE.
QList<QByteArray> upload(TSimDevice &dev, const QByteArray &file)
{
    // START opens the upload. Each chunk of at most 54 file bytes is sent in Base64, and the
    // answer gives the running byte sum of everything sent so far, in upper-case hex.
    EXPECT_EQ(run(dev, 202, "START\t"), QList<QByteArray>{"0"});
    quint32 sum = 0;
    for (int at = 0; at < file.size(); at += 54) {
        const QByteArray chunk = file.mid(at, 54);
        for (char c : chunk)
            sum += static_cast<unsigned char>(c);
        const auto answer = run(dev, 202, chunk.toBase64() + '\t');
        EXPECT_EQ(answer, (QList<QByteArray>{"0", QByteArray::number(sum, 16).toUpper()}));
    }
    // STOPP repeats the final sum. Then UPDATE is sent, and its answer is returned for the caller
    // to check.
    EXPECT_EQ(run(dev, 202, "STOPP\t"), (QList<QByteArray>{"0", QByteArray::number(sum, 16).toUpper()}));
    return run(dev, 202, "UPDATE\t");
}

// Downloads the logo the way the loader does: size, 64-byte chunks, single bytes.
QByteArray download(TSimDevice &dev, QList<int> *codes)
{
    auto chunk = [&](int offset, int count, QByteArray &out) {
        // Command 121 takes a five-digit upper-case hex offset and a decimal byte count, and
        // answers with the bytes as hex in field 1. A chunk counts as read only when the code is 0
        // or -101004 and data came back.
        const auto f = run(dev, 121,
                           QByteArray::number(offset, 16).toUpper().rightJustified(5, '0') + '\t' +
                               QByteArray::number(count) + '\t');
        const int code = f.value(0).toInt();
        codes->append(code);
        if ((code != 0 && code != -101004) || f.value(1).isEmpty())
            return false;
        out += QByteArray::fromHex(f[1]);
        return true;
    };
    QByteArray out;
    int offset = 0;
    // The loop reads 64-byte chunks until one fails. Single bytes from the same offset then pick
    // up a tail shorter than 64.
    while (chunk(offset, 64, out))
        offset += 64;
    while (chunk(offset, 1, out))
        ++offset;
    return out;
}

} // namespace

TEST_F(DeviceTest, LogoUploadKeepsARunningSumAndStoresOnUpdate)
{
    QByteArray stored;
    dev.onLogoStored = [&](const QByteArray &b) { stored = b; };
    // 384 by 120 is the largest size the refusal test leaves. onLogoStored gets the same bytes
    // that logo() keeps.
    const QByteArray bmp = tinyBmp(384, 120);
    EXPECT_EQ(upload(dev, bmp), QList<QByteArray>{"0"});
    EXPECT_EQ(dev.logo(), bmp);
    EXPECT_EQ(stored, bmp);
}

TEST_F(DeviceTest, LogoUploadRefusesWhatDoesNotFit)
{
    struct Case {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"not a bitmap", QByteArray(100, 'x')}, {"too wide", tinyBmp(385, 10)}, {"too high", tinyBmp(16, 121)}};
    for (const Case &c : cases) {
        // Inside upload(), every chunk and STOPP of these files still answers 0. Only UPDATE
        // refuses, and no logo is kept.
        EXPECT_EQ(upload(dev, c.file), QList<QByteArray>{"-101010"}) << c.what;
        EXPECT_TRUE(dev.logo().isEmpty()) << c.what;
    }
}

TEST_F(DeviceTest, LogoUploadCommandsOutOfOrder)
{
    struct Case {
        QByteArray text;
        int code;
    } steps[] = {
        {"QUJD\t", -101003},                                                               // chunk before START
        {"STOPP\t", -101003},                                                              // STOPP before START
        {"UPDATE\t", -101003},                                                             // UPDATE before STOPP
        {"START\t", 0},        {"!!!\t", -112201},                                         // not Base64
        {"QUJD\t", 0},         {"UPDATE\t", -101003}, {"STOPP\t", 0}, {"QUJD\t", -101003}, // chunk after STOPP
        {"\t", -112101},
    };
    for (const Case &s : steps)
        EXPECT_EQ(resultCode(dev, 202, s.text), s.code) << s.text.constData();
}

TEST_F(DeviceTest, LogoDownloadInChunksAndSingleBytes)
{
    struct Case {
        int size;
        QList<int> codes; // result codes of the loader's requests in order
    } cases[] = {
        // Two chunks, a refused third (-112202), two single bytes, end of data (-101004).
        {130, {0, 0, -112202, 0, 0, -101004}},
        // Whole chunks only: the third chunk and the first single byte find the end.
        {128, {0, 0, -101004, -101004}},
        {0, {-101004, -101004}},
    };
    for (const Case &c : cases) {
        QByteArray logo(c.size, '\0');
        for (int i = 0; i < c.size; ++i)
            logo[i] = char(i * 31);
        dev.setLogo(logo);
        // A count of 0 answers with the logo size.
        EXPECT_EQ(run(dev, 121, "00000\t0\t"), (QList<QByteArray>{"0", QByteArray::number(c.size)}));
        QList<int> codes;
        EXPECT_EQ(download(dev, &codes), logo) << c.size;
        EXPECT_EQ(codes, c.codes) << c.size;
    }
    // An empty logo answers -101004 before the count is checked. With 200 bytes, 65 is refused
    // even though the data is there, so 64 is the largest chunk. A non-hex offset gives -112101,
    // and a non-numeric count gives -112102.
    EXPECT_EQ(resultCode(dev, 121, "00000\t65\t"), -101004); // logo is empty now
    dev.setLogo(QByteArray(200, 'a'));
    EXPECT_EQ(resultCode(dev, 121, "00000\t65\t"), -112202);
    EXPECT_EQ(resultCode(dev, 121, "0000G\t1\t"), -112101);
    EXPECT_EQ(resultCode(dev, 121, "00000\tx\t"), -112102);
}

TEST(SimDeviceFormat1, LogoRowsBecomeTheStoredPicture)
{
    TSimDevice dev(Protocol::Type1);
    QByteArray stored;
    dev.onLogoStored = [&](const QByteArray &b) { stored = b; };
    const QByteArray dark = QByteArray(72, '\0').replace(0, 1, "\x80"); // only the top-left pixel dark
    // Command 115 takes a row number and that row's 72 bytes as 144 hex digits. Rows 0 to 120 are
    // sent here. Row 121, a short row, non-hex digits and a missing row number are all refused.
    for (int r = 0; r <= 120; ++r) {
        const QByteArray text = QByteArray::number(r) + ',' + (r == 0 ? dark : QByteArray(72, '\0')).toHex();
        ASSERT_FALSE(dev.execute(115, text).refused) << r;
    }
    EXPECT_EQ(dev.rowPicture().left(72), dark);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(TSimDevice::isUsableLogo(stored));
    // Bottom-up BMP: the top row is the last; its first pixel (dark) has palette index 0.
    const int offset = 62, stride = 48;
    // A stride of 48 bytes holds 384 pixels at one bit each. The stored bits are the reverse of
    // the row bits, so the row's 0x80 becomes 0x7F and an all-clear row starts with 0xFF.
    EXPECT_EQ(static_cast<unsigned char>(stored[offset + 119 * stride]), 0x7F);
    EXPECT_EQ(static_cast<unsigned char>(stored[offset]), 0xFF);

    EXPECT_TRUE(dev.execute(115, "121," + QByteArray(144, '0')).refused);
    EXPECT_TRUE(dev.execute(115, "0," + QByteArray(143, '0')).refused);
    EXPECT_TRUE(dev.execute(115, "0," + QByteArray(144, 'g')).refused);
    EXPECT_TRUE(dev.execute(115, QByteArray(144, '0')).refused);
}

TEST_F(DeviceTest, DeviceVariablesReadAndWrite)
{
    struct Case {
        QByteArray text;
        QList<QByteArray> answer;
    } cases[] = {
        {"VatRate\t0\t\t", {"0", "20.00"}},
        {"VatRate\t1\t9.50\t", {"0"}},
        {"VatRate\t1\t\t", {"0", "9.50"}},
        {"VatRate\t1\tabc\t", {"-112203"}},
        {"VatRate\t8\t\t", {"-112202"}},
        {"VatRate\t-1\t\t", {"-112202"}},
        {"VatRate\tx\t\t", {"-112102"}},
        {"HeaderLine\t2\tNova linija\t", {"0"}},
        {"HeaderLine\t2\t\t", {"0", "Nova linija"}},
        {"HeaderLine\t2\t" + QByteArray(41, 'x') + "\t", {"-112203"}},
        {"SerialNumber\t0\tX\t", {"-101003"}},
        {"SerialNumber\t0\t\t", {"0", "VQ000123"}},
        {"NoSuchThing\t0\t\t", {"-112201"}},
        {"\t0\t\t", {"-112101"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(dev, 255, c.text), c.answer) << c.text.constData();
}

TEST_F(DeviceTest, ShippedDemoLogoUploadsInFullChunks)
{
    QFile f(QStringLiteral(QN_TEST_DATA "/../../demo/logo.bmp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bmp = f.readAll();
    // 62 header and palette bytes plus 120 rows of 48 bytes make 5822. The file is sent in 54-byte
    // chunks, the last one shorter, and reads back unchanged.
    ASSERT_EQ(bmp.size(), 5822); // 384 x 120, 1 bit per pixel
    EXPECT_TRUE(TSimDevice::isUsableLogo(bmp));
    EXPECT_EQ(upload(dev, bmp), QList<QByteArray>{"0"});
    EXPECT_EQ(dev.logo(), bmp);
    QList<int> codes;
    EXPECT_EQ(download(dev, &codes), bmp);
}
