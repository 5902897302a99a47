// Download of the stored logo (command 121) and the row transfer of the older
// packet format (command 115), against a register on a pseudo-terminal.
#include "LoaderRig.h"
#include "ScriptedRegister.h"

#include "logo/LogoImage.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace logotest;

namespace {

constexpr quint16 kDownload = 121;

QByteArray patternBytes(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 37 + 11) & 0xFF);
    return b;
}

// The offsets of the requests, in order, with their counts: "00040/64".
QStringList requestShapes(ScriptedRegister &reg)
{
    QStringList out;
    for (const QByteArray &d : reg.dataOf(kDownload)) {
        const QList<QByteArray> f = d.split('\t');
        out << QString::fromLatin1(f.value(0) + "/" + f.value(1));
    }
    return out;
}

TEST(LoaderDownload, StoredLogoComesBackByteForByte)
{
    // 5822 = 90 x 64 + 62: the request at 5760 is refused (-112202), the
    // rest comes in single bytes until the register has no more (-101004).
    // 128: two chunks, the third request meets the end of the data.
    // 40: the very first 64-byte request is refused, single bytes from 0.
    struct Case {
        int size;
        int chunks; // accepted 64-byte requests
    };
    for (const Case c : {Case{5822, 90}, Case{128, 2}, Case{40, 0}}) {
        ScriptedRegister reg;
        LoaderRig rig;
        ASSERT_TRUE(rig.connect(reg.slavePath()));
        const QByteArray stored = patternBytes(c.size);
        reg.withDevice([&](qnsim::TSimDevice &d) { d.setLogo(stored); });
        rig.loader.Events().setActivePorgress(true);
        qint64 started = -1;
        rig.loader.setOnStart([&](TLoaderLogo *, qint64 v) { started = v; });

        const QString out = rig.path(QStringLiteral("back.bmp"));
        ASSERT_EQ(rig.loader.save_ToFile(out), 0) << c.size << rig.dialogs.alerts.join('|').toStdString();
        EXPECT_EQ(LoaderRig::readFile(out), stored) << c.size;
        EXPECT_EQ(started, c.size);
        EXPECT_TRUE(rig.dialogs.alerts.isEmpty());

        const QStringList shapes = requestShapes(reg);
        const int singles = c.size - c.chunks * 64;
        ASSERT_EQ(shapes.size(), 1 + c.chunks + 1 + singles + 1) << c.size;
        EXPECT_EQ(shapes.first(), QStringLiteral("00000/0"));
        if (c.chunks > 1) {
            EXPECT_EQ(shapes[2], QStringLiteral("00040/64"));
        }
        EXPECT_EQ(shapes[1 + c.chunks], QStringLiteral("%1/64").arg(c.chunks * 64, 5, 16, QLatin1Char('0')).toUpper());
        EXPECT_EQ(shapes.last(), QStringLiteral("%1/1").arg(c.size, 5, 16, QLatin1Char('0')).toUpper());
        EXPECT_TRUE(QFileInfo::exists(rig.loader.settingsFilePath()));
    }
}

TEST(LoaderDownload, FailuresWriteNoFileAndGiveTheirCause)
{
    struct Case {
        const char *name;
        // Answer for a request that starts with this offset and count; any
        // other request gets the register's own answer.
        QByteArray request;
        QByteArray answer;
        int code;     // the result and the container's code
        int requests; // download requests in all
    };
    // 300 bytes: the size query, 64-byte chunks at 0, 40, 80, C0, then 100
    // is refused (-112202) and single bytes follow from 100 to 12B.
    const Case cases[] = {
        {"other end code", "00040\t64", "-100001\t", -100001, 3},
        {"code no number", "00040\t64", "abc\t", TLoaderLogo::kNotANumber, 3},
        {"undecodable data", "00040\t64", "0\tZZ\t", -1, 3},
        {"empty data", "00040\t64", "0\t\t", TLoaderLogo::kWrongDataLength, 3},
        {"short chunk", "00040\t64", "0\t0102\t", TLoaderLogo::kWrongDataLength, 3},
        // A failure among the single bytes fails the whole download, also
        // after the refused 64-byte request that ends the first phase.
        {"single byte refused", "00110\t1", "-100001\t", -100001, 1 + 4 + 1 + 17},
        {"single byte no number", "00110\t1", "x\t", TLoaderLogo::kNotANumber, 1 + 4 + 1 + 17},
        // The register says it has no more, short of the size it announced.
        {"ends early", "00110\t1", "-101004\t", TLoaderLogo::kWrongDataLength, 1 + 4 + 1 + 17},
        {"size refused", "00000\t0", "-100001\t", -100001, 1},
        {"size no number", "00000\t0", "0\tabc\t", TLoaderLogo::kNotANumber, 1},
        {"more than announced", "00000\t0", "0\t10\t", TLoaderLogo::kWrongDataLength, 2},
    };
    for (const auto &c : cases) {
        ScriptedRegister reg;
        LoaderRig rig;
        ASSERT_TRUE(rig.connect(reg.slavePath()));
        reg.withDevice([&](qnsim::TSimDevice &d) { d.setLogo(patternBytes(300)); });
        reg.setScript([&](const Request &r, int) -> std::optional<QByteArray> {
            if (r.command == kDownload && r.data.startsWith(c.request + "\t"))
                return c.answer;
            return std::nullopt;
        });
        const QString out = rig.writeFile(QStringLiteral("back.bmp"), "old contents");
        EXPECT_EQ(rig.loader.save_ToFile(out), c.code) << c.name;
        EXPECT_EQ(rig.errors.LastErrorCode(), c.code) << c.name;
        EXPECT_EQ(LoaderRig::readFile(out), QByteArray("old contents")) << c.name;
        EXPECT_TRUE(rig.dialogs.alerts.isEmpty()) << c.name << rig.dialogs.alerts.join('|').toStdString();
        // Nothing more after the failed request.
        EXPECT_EQ(requestShapes(reg).size(), c.requests) << c.name;
    }
}

TEST(LoaderDownload, AFileThatCannotBeWrittenIsNamed)
{
    ScriptedRegister reg;
    LoaderRig rig;
    ASSERT_TRUE(rig.connect(reg.slavePath()));
    reg.withDevice([&](qnsim::TSimDevice &d) { d.setLogo(patternBytes(100)); });
    const QString out = rig.path(QStringLiteral("missing/back.bmp"));
    EXPECT_EQ(rig.loader.save_ToFile(out), -1);
    ASSERT_EQ(rig.dialogs.alerts.size(), 1);
    EXPECT_TRUE(rig.dialogs.alerts[0].contains(out)) << rig.dialogs.alerts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(rig.path(QStringLiteral("missing"))));
}

TEST(LoaderDownload, LineLostAfterTheFirstPhaseFailsTheDownload)
{
    // The line goes once the 90 whole chunks of a 5822-byte logo are in: the
    // first single byte fails in the engine, and its code is the outcome; no
    // truncated file of 5760 bytes is written.
    ScriptedRegister reg;
    LoaderRig rig;
    ASSERT_TRUE(rig.connect(reg.slavePath()));
    reg.withDevice([&](qnsim::TSimDevice &d) { d.setLogo(patternBytes(5822)); });
    rig.loader.Events().setActivePorgress(true);
    rig.loader.Events().setPorgressStep(1);
    rig.loader.setOnProgress([&](TLoaderLogo *, qint64 done) {
        if (done == 5760)
            rig.device.RS232()->closeConnection();
    });
    const QString out = rig.path(QStringLiteral("back.bmp"));
    const int code = rig.loader.save_ToFile(out);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_EQ(rig.errors.LastErrorCode(), code);
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST(LoaderDownload, OtherEndCodeIsTheResultWithoutAlerts)
{
    ScriptedRegister reg;
    LoaderRig rig;
    ASSERT_TRUE(rig.connect(reg.slavePath()));
    reg.setScript([&](const Request &r, int) -> std::optional<QByteArray> {
        if (r.command == kDownload && !r.data.startsWith("00000\t0\t"))
            return QByteArray("-100001\t");
        return std::nullopt;
    });
    EXPECT_EQ(rig.loader.save_ToFile(rig.path(QStringLiteral("out.bmp"))), -100001);
    EXPECT_TRUE(rig.dialogs.alerts.isEmpty());
    EXPECT_EQ(rig.errors.LastErrorCode(), -100001);
    EXPECT_FALSE(QFileInfo::exists(rig.path(QStringLiteral("out.bmp"))));
}

TEST(LoaderDownload, StopRequestEndsWithoutAFile)
{
    ScriptedRegister reg;
    LoaderRig rig;
    ASSERT_TRUE(rig.connect(reg.slavePath()));
    reg.withDevice([&](qnsim::TSimDevice &d) { d.setLogo(patternBytes(1000)); });
    rig.loader.Events().setActivePorgress(true);
    rig.loader.Events().setPorgressStep(1);
    rig.loader.setOnProgress([](TLoaderLogo *sender, qint64) { sender->setStopThis(true); });
    EXPECT_EQ(rig.loader.save_ToFile(rig.path(QStringLiteral("out.bmp"))), -1);
    EXPECT_FALSE(QFileInfo::exists(rig.path(QStringLiteral("out.bmp"))));
    EXPECT_EQ(requestShapes(reg).size(), 2); // size query and one chunk
    // The download does not clear a stop request: the next one stops at once.
    rig.loader.setOnProgress(nullptr);
    EXPECT_EQ(rig.loader.save_ToFile(rig.path(QStringLiteral("out.bmp"))), -1);
    EXPECT_EQ(requestShapes(reg).size(), 3);
}

TEST(LoaderDownload, PassFailStyleAnswers)
{
    ScriptedRegister reg;
    LoaderRig rig;
    ASSERT_TRUE(rig.connect(reg.slavePath()));
    rig.device.setErrorStyle(TErrorStyle::pfStyle);
    const QByteArray stored = patternBytes(70);
    reg.setScript([&](const Request &r, int) -> std::optional<QByteArray> {
        if (r.command != kDownload)
            return std::nullopt;
        const QList<QByteArray> f = r.data.split('\t');
        const int offset = f[0].toInt(nullptr, 16);
        const int count = f[1].toInt();
        if (count == 0)
            return "P\t" + QByteArray::number(stored.size()) + "\t";
        if (offset >= stored.size())
            return QByteArray("F\t-101004\t");
        if (offset + count > stored.size())
            return QByteArray("F\t-112202\t");
        return "P\t" + stored.mid(offset, count).toHex() + "\t";
    });
    const QString out = rig.path(QStringLiteral("out.bmp"));
    ASSERT_EQ(rig.loader.save_ToFile(out), 0) << rig.dialogs.alerts.join('|').toStdString();
    EXPECT_EQ(LoaderRig::readFile(out), stored);
}

TEST(LoaderDownload, RefusedBeforeAnythingIsSent)
{
    ScriptedRegister reg;
    struct Case {
        const char *name;
        std::function<void(LoaderRig &)> arrange;
    };
    const Case cases[] = {
        {"no device", [](LoaderRig &r) { r.loader.setFiscalDevice(nullptr); }},
        {"no error container", [](LoaderRig &r) { r.device.setErrContainer(nullptr); }},
        {"Bluetooth", [](LoaderRig &r) { r.device.setCommunicationType(TCommunicationType::ct_Bluetooth); }},
    };
    for (const auto &c : cases) {
        LoaderRig r;
        ASSERT_TRUE(r.connect(reg.slavePath()));
        c.arrange(r);
        EXPECT_EQ(r.loader.save_ToFile(r.path(QStringLiteral("out.bmp"))), -1) << c.name;
        EXPECT_FALSE(QFileInfo::exists(r.path(QStringLiteral("out.bmp")))) << c.name;
        r.device.RS232()->closeConnection();
    }
    EXPECT_TRUE(reg.dataOf(kDownload).isEmpty());
}

TEST(LoaderRowTransfer, PictureGoesAs121RowsOf576Positions)
{
    ScriptedRegister reg(qnsim::Protocol::Type1);
    LoaderRig rig(TPacketFormat::protocol_Type1);
    ASSERT_TRUE(rig.connect(reg.slavePath()));
    // 20 x 3: row 0 black from column 0 to 9, row 2 black at column 19.
    QImage image(20, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < 10; ++x)
        image.setPixel(x, 0, qRgb(0, 0, 0));
    image.setPixel(19, 2, qRgb(0, 0, 0));
    const QString file = rig.writeImage(QStringLiteral("rows.bmp"), image);

    ASSERT_EQ(rig.loader.load_FromFile(file), 0);
    EXPECT_EQ(rig.errors.LastErrorCode(), 0);
    EXPECT_EQ(rig.loader.cmd_Upload(), 115);
    const QList<QByteArray> rows = reg.dataOf(115);
    ASSERT_EQ(rows.size(), 121);
    const QByteArray zeros(144 - 4, '0');
    EXPECT_EQ(rows[0], "0,ffc0" + zeros);
    EXPECT_EQ(rows[1], "1," + QByteArray(144, '0'));
    EXPECT_EQ(rows[2], "2,000010" + QByteArray(138, '0'));
    EXPECT_EQ(rows[120], "120," + QByteArray(144, '0'));
    QByteArray picture;
    reg.withDevice([&](qnsim::TSimDevice &d) { picture = d.rowPicture(); });
    EXPECT_EQ(picture.left(3), QByteArray::fromHex("ffc000"));
}

TEST(LoaderRowTransfer, FailedRowEndsTheTransfer)
{
    ScriptedRegister reg(qnsim::Protocol::Type1);
    LoaderRig rig(TPacketFormat::protocol_Type1);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString file = rig.writeImage(QStringLiteral("rows.bmp"), image);
    // Port never opened: the first row fails with the engine's reason.
    int ends = 0;
    rig.loader.Events().setActivePorgress(true);
    rig.loader.setOnEnd([&](TLoaderLogo *) { ++ends; });
    const int code = rig.loader.load_FromFile(file);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_EQ(rig.errors.LastErrorCode(), code);
    EXPECT_EQ(ends, 1);
    rig.loader.setImage(nullptr);
    EXPECT_EQ(rig.loader.load_FromFile(file), -1);
}

} // namespace
