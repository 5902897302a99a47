// Logo transfers through the real device component against a register on a
// pseudo-terminal: the upload's commands and chunks, its checks and stops,
// both error styles, the row transfer of the older format and the download.
#include "LoaderRig.h"
#include "ScriptedRegister.h"

#include "logo/LogoImage.h"

#include "transport/TSniffer.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace logotest;

namespace {

// Command number the loader uses for the upload. ScriptedRegister records each request under it,
// and dataOf(kUpload) returns their data fields in sending order.
constexpr quint16 kUpload = 202;
constexpr quint16 kDownload = 121;

// A bitmap file of exactly `size` bytes that the register accepts: a 1-bit
// picture whose header claims the size, padded with zero bytes.
QByteArray bitmapOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Every third column is painted black so the picture is not a single colour. The bitmap's
    // length depends only on width and height: a 32-column row at one bit fills 4 bytes, so no
    // padding is added.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 3)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return logo::monoBitmap(image);
}

class LoaderUpload : public ::testing::Test {
protected:
    ScriptedRegister reg;
    LoaderRig rig;
    void SetUp() override
    {
        // Both checks run before each test, so a register that could not open its pseudo-terminal,
        // or a rig that cannot connect to it, stops the test here rather than somewhere inside the
        // transfer.
        ASSERT_TRUE(reg.ok());
        ASSERT_TRUE(rig.connect(reg.slavePath()));
    }
};

TEST_F(LoaderUpload, WhiteLogoGoesInChunksOf54BytesAndTheRegisterKeepsIt)
{
    const QByteArray white = logo::whiteLogo();
    const QString file = rig.writeFile(QStringLiteral("white.bmp"), white);
    // The alerts are printed on failure, so a refused upload shows the dialog text that explains
    // it.
    ASSERT_EQ(rig.loader.load_FromFile(file), 0) << rig.dialogs.alerts.join('|').toStdString();
    EXPECT_TRUE(rig.dialogs.alerts.isEmpty());

    const QList<QByteArray> sent = reg.dataOf(kUpload);
    // The white logo is 5822 bytes: 107 chunks of 54 make 5778, leaving 44 bytes for a 108th
    // chunk. START, 108 chunks, STOPP and UPDATE make 111 requests.
    ASSERT_EQ(sent.size(), 1 + 108 + 2);
    EXPECT_EQ(sent.first(), QByteArray("START\t"));
    QByteArray joined;
    for (int i = 1; i <= 108; ++i) {
        const QByteArray &chunk = sent[i];
        // Each chunk is Base64 followed by a tab. Chopping the tab and decoding every chunk in
        // order must give back the file byte for byte.
        ASSERT_TRUE(chunk.endsWith('\t'));
        // 107 full chunks of 54 bytes (72 characters), the last of 44 bytes (60).
        EXPECT_EQ(chunk.size() - 1, i < 108 ? 72 : 60) << i;
        joined += QByteArray::fromBase64(chunk.chopped(1));
    }
    EXPECT_EQ(joined, white);
    EXPECT_EQ(sent[109], QByteArray("STOPP\t"));
    EXPECT_EQ(sent[110], QByteArray("UPDATE\t"));

    QByteArray stored;
    // withDevice reaches into the simulated register's state. The logo it keeps must equal the
    // uploaded file once UPDATE has been answered.
    reg.withDevice([&](qnsim::TSimDevice &d) { stored = d.logo(); });
    EXPECT_EQ(stored, white);
    // A successful upload leaves the loader's settings file on disk.
    EXPECT_TRUE(QFileInfo::exists(rig.loader.settingsFilePath()));
}

// Sum of the bytes, as the register reports it: hexadecimal.
QByteArray hexSum(const QByteArray &bytes)
{
    // The bytes are read as 0..255 and added into an unsigned 32-bit value. For example, bytes FF
    // and 01 give 256, returned as "100".
    quint32 sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return QByteArray::number(sum, 16).toUpper();
}

TEST_F(LoaderUpload, FileOfWholeChunksEndsWithoutAnEmptyChunk)
{
    // 32 x 25 pixels at 1 bit: 62 + 25 * 4 = 162 bytes, three chunks of 54.
    const QByteArray bmp = bitmapOfSize(32, 25);
    ASSERT_EQ(bmp.size(), 162);
    ASSERT_EQ(rig.loader.load_FromFile(rig.writeFile(QStringLiteral("l.bmp"), bmp)), 0);
    const QList<QByteArray> sent = reg.dataOf(kUpload);
    // Six requests: START, three full chunks of 73 characters (72 Base64 characters plus the tab),
    // STOPP and UPDATE. A trailing empty chunk would make this count seven.
    ASSERT_EQ(sent.size(), 6);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(sent[i].size(), 73) << i;
    EXPECT_EQ(sent[4], QByteArray("STOPP\t"));
    EXPECT_EQ(sent[5], QByteArray("UPDATE\t"));
}

TEST_F(LoaderUpload, RunningSumOffByOneEndsTheUploadWithTheChecksumCode)
{
    const QByteArray white = logo::whiteLogo();
    // After two chunks the running sum covers the first 108 bytes. Adding one gives a value the
    // loader's own count cannot match.
    const QByteArray wrong = QByteArray::number(quint32(hexSum(white.left(108)).toUInt(nullptr, 16) + 1), 16);
    reg.setScript([&](const Request &r, int) -> std::optional<QByteArray> {
        // Only the answer to the second chunk is replaced; START and the first chunk get the
        // register's normal answers. The mismatch is therefore found after exactly two chunks. The
        // answer carries code 0 in the first field and the hex sum in the second.
        if (r.command == kUpload && r.data.startsWith(white.mid(54, 54).toBase64()))
            return "0\t" + wrong + "\t";
        return std::nullopt;
    });
    EXPECT_EQ(rig.loader.load_FromFile(rig.writeFile(QStringLiteral("w.bmp"), white)), TLoaderLogo::kWrongCheckSum);
    // One message, the caller's: the container holds "Incorrect checksum".
    EXPECT_TRUE(rig.dialogs.alerts.isEmpty()) << rig.dialogs.alerts.join('|').toStdString();
    EXPECT_EQ(rig.errors.LastErrorCode(), TLoaderLogo::kWrongCheckSum);
    EXPECT_EQ(reg.dataOf(kUpload).size(), 3); // START and two chunks: no STOPP, no UPDATE
    EXPECT_TRUE(QFileInfo::exists(rig.loader.settingsFilePath()));
}

TEST_F(LoaderUpload, StopDuringTheChunksSendsStoppButNoUpdate)
{
    // Events fire only while progress is active. A step of 1 reports after every chunk.
    rig.loader.Events().setActivePorgress(true);
    rig.loader.Events().setPorgressStep(1);
    QList<qint64> starts, progress;
    int ends = 0;
    rig.loader.setOnStart([&](TLoaderLogo *, qint64 max) { starts << max; });
    rig.loader.setOnProgress([&](TLoaderLogo *sender, qint64 value) {
        progress << value;
        // Asking to stop inside the second progress event makes the loader send STOPP instead of a
        // third chunk.
        if (progress.size() == 2)
            sender->setStopThis(true);
    });
    rig.loader.setOnEnd([&](TLoaderLogo *) { ++ends; });
    rig.loader.setStopThis(true); // a stop left over from before is cleared when the chunks start

    EXPECT_EQ(rig.loader.load_FromFile(rig.writeFile(QStringLiteral("w.bmp"), logo::whiteLogo())), 0);
    const QList<QByteArray> sent = reg.dataOf(kUpload);
    // START, two chunks and STOPP are sent. With no UPDATE, the register keeps no logo.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[3], QByteArray("STOPP\t"));
    // OnStart reports the file size as the maximum, and OnProgress reports the bytes sent so far.
    // OnEnd fires exactly once, even for a stopped upload.
    EXPECT_EQ(starts, QList<qint64>{5822});
    EXPECT_EQ(progress, (QList<qint64>{54, 108}));
    EXPECT_EQ(ends, 1);
    QByteArray stored;
    reg.withDevice([&](qnsim::TSimDevice &d) { stored = d.logo(); });
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_TRUE(rig.dialogs.alerts.isEmpty());
}

TEST_F(LoaderUpload, ProgressIsAddedUpEveryStepChunks)
{
    struct Case {
        int step;
        qint64 afterChunk1, afterChunk99, afterChunk100, last;
    };
    // 108 chunks: 107 of 54 bytes and one of 44.
    const Case cases[] = {{1, 54, 5346, 5400, 5822}, {0, 54, 5346, 5400, 5822}, {100, 0, 0, 5400, 5400}};
    for (const auto &c : cases) {
        // Each case gets its own register and rig, so nothing from an earlier upload reaches the
        // next one.
        ScriptedRegister fresh;
        LoaderRig r;
        ASSERT_TRUE(r.connect(fresh.slavePath()));
        r.loader.Events().setActivePorgress(true);
        r.loader.Events().setPorgressStep(c.step);
        QList<qint64> progress;
        r.loader.setOnProgress([&](TLoaderLogo *, qint64 v) { progress << v; });
        ASSERT_EQ(r.loader.load_FromFile(r.writeFile(QStringLiteral("w.bmp"), logo::whiteLogo())), 0);
        // There is one event per chunk whatever the step; only the reported value changes.
        ASSERT_EQ(progress.size(), 108) << c.step;
        EXPECT_EQ(progress[0], c.afterChunk1) << c.step;
        EXPECT_EQ(progress[98], c.afterChunk99) << c.step;
        EXPECT_EQ(progress[99], c.afterChunk100) << c.step;
        EXPECT_EQ(progress[107], c.last) << c.step;
    }
}

TEST_F(LoaderUpload, NoEventsWithoutActiveProgress)
{
    int calls = 0;
    rig.loader.setOnStart([&](TLoaderLogo *, qint64) { ++calls; });
    rig.loader.setOnProgress([&](TLoaderLogo *, qint64) { ++calls; });
    rig.loader.setOnEnd([&](TLoaderLogo *) { ++calls; });
    EXPECT_EQ(rig.loader.load_FromFile(rig.writeFile(QStringLiteral("w.bmp"), logo::whiteLogo())), 0);
    // With progress left inactive, none of the three callbacks is called.
    EXPECT_EQ(calls, 0);
}

TEST_F(LoaderUpload, RegisterRefusalIsTheResultAndNoAlertIsShown)
{
    // Not a bitmap: the register refuses it at UPDATE (-101010); its code is
    // what the caller reports, once, instead of "-1 General error".
    struct Case {
        QByteArray bytes;
        int code;
    };
    const Case cases[] = {
        {QByteArray("no picture at all"), -101010},
        {QByteArray(70000, '\x42'), -101015}, // more than the register holds
    };
    // Each case uses a fresh register, so one refusal leaves nothing behind for the next case.
    for (const Case &c : cases) {
        ScriptedRegister fresh;
        LoaderRig r;
        ASSERT_TRUE(r.connect(fresh.slavePath()));
        EXPECT_EQ(r.loader.load_FromFile(r.writeFile(QStringLiteral("text.bmp"), c.bytes)), c.code);
        // The loader shows no alert of its own. The register's code reaches both the result and
        // the error container.
        EXPECT_TRUE(r.dialogs.alerts.isEmpty()) << r.dialogs.alerts.join('|').toStdString();
        EXPECT_EQ(r.errors.LastErrorCode(), c.code);
    }
}

TEST_F(LoaderUpload, AnswerChecksOfTheErrorCodeStyle)
{
    struct Case {
        const char *name;
        QByteArray startAnswer;
        int code; // the result, also the container's code afterwards
    };
    // Only the answer to START decides each case; no later request is sent in any of them.
    const Case cases[] = {
        {"empty answer", "", -10524}, // the engine's "Missing output parameter"
        {"first field no number", "X\t", TLoaderLogo::kNotANumber},
        {"refused", "-111003\t", -111003},
    };
    for (const auto &c : cases) {
        ScriptedRegister fresh;
        LoaderRig r;
        ASSERT_TRUE(r.connect(fresh.slavePath()));
        fresh.setScript([&](const Request &q, int) -> std::optional<QByteArray> {
            if (q.command == kUpload)
                return c.startAnswer;
            return std::nullopt;
        });
        EXPECT_EQ(r.loader.load_FromFile(r.writeFile(QStringLiteral("w.bmp"), logo::whiteLogo())), c.code) << c.name;
        EXPECT_TRUE(r.dialogs.alerts.isEmpty()) << c.name << ": " << r.dialogs.alerts.join('|').toStdString();
        EXPECT_EQ(r.errors.LastErrorCode(), c.code) << c.name;
        // Nothing after START is sent in any of the three cases.
        EXPECT_EQ(fresh.dataOf(kUpload).size(), 1) << c.name; // nothing after START
    }
}

TEST_F(LoaderUpload, PassFailStyleSendsBareWordsAndReadsTheSumFromTheSecondField)
{
    // In the pass/fail style, commands and chunks go out without the trailing tab. The first field
    // of each answer is read as P or F.
    rig.device.setErrorStyle(TErrorStyle::pfStyle);
    // 26 bytes of 0xFF and one of 69 add up to 6699, hexadecimal 1A2B; 54 bytes in all.
    QByteArray bytes(54, '\0');
    for (int i = 0; i < 26; ++i)
        bytes[i] = char(0xFF);
    bytes[26] = char(69);
    reg.setScript([&](const Request &r, int) -> std::optional<QByteArray> {
        if (r.command != kUpload)
            return std::nullopt;
        if (r.data == "START" || r.data == "UPDATE")
            return QByteArray("P\t");
        // Every chunk is answered with running sum 1A2B. The file is a single 54-byte chunk whose
        // own sum is 1A2B, so the check passes and the upload goes on to STOPP and UPDATE.
        return QByteArray("P\t1A2B\t");
    });
    EXPECT_EQ(rig.loader.load_FromFile(rig.writeFile(QStringLiteral("b.bin"), bytes)), 0)
        << rig.dialogs.alerts.join('|').toStdString();
    // 54 bytes make one chunk, so exactly four requests are sent, each a bare word or bare Base64.
    EXPECT_EQ(reg.dataOf(kUpload), (QList<QByteArray>{"START", bytes.toBase64(), "STOPP", "UPDATE"}));
    EXPECT_TRUE(rig.dialogs.alerts.isEmpty());
}

TEST_F(LoaderUpload, PassFailStyleFailures)
{
    struct Case {
        QByteArray answer;
        int code; // the result, also the container's code afterwards
    };
    const Case cases[] = {
        {"F\t-101010\t", -101010},
        {"F\tbad\t", TLoaderLogo::kNotANumber},
        {"", -10524}, // the engine's "Missing output parameter"
    };
    for (const auto &c : cases) {
        ScriptedRegister fresh;
        LoaderRig r;
        ASSERT_TRUE(r.connect(fresh.slavePath()));
        r.device.setErrorStyle(TErrorStyle::pfStyle);
        fresh.setScript([&](const Request &q, int) -> std::optional<QByteArray> {
            if (q.command != kUpload)
                return std::nullopt;
            // START passes, and the first chunk gets the case's answer. Each case therefore ends
            // after two requests.
            return q.data == "START" ? QByteArray("P\t") : c.answer;
        });
        EXPECT_EQ(r.loader.load_FromFile(r.writeFile(QStringLiteral("w.bmp"), logo::whiteLogo())), c.code)
            << c.answer.data();
        EXPECT_TRUE(r.dialogs.alerts.isEmpty()) << c.answer.data();
        EXPECT_EQ(r.errors.LastErrorCode(), c.code) << c.answer.data();
        EXPECT_EQ(fresh.dataOf(kUpload).size(), 2) << c.answer.data();
    }
}

TEST_F(LoaderUpload, SnifferFollowsTheEventSwitchAndIsRestored)
{
    // The sniffer of the device's RS232 port is switched to the events' setting for the duration
    // of the upload.
    TSniffer *sniffer = rig.device.RS232()->Sniffer();
    ASSERT_NE(sniffer, nullptr);
    for (bool before : {false, true}) {
        for (bool during : {false, true}) {
            sniffer->setActive(before);
            rig.loader.Events().setActiveSniffer(during);
            rig.loader.Events().setActivePorgress(true);
            // seen starts as the opposite of the expected value, so if OnStart is never called the
            // check fails. Progress is switched on because OnStart fires only while it is active.
            bool seen = !during;
            rig.loader.setOnStart([&](TLoaderLogo *, qint64) { seen = sniffer->Active(); });
            EXPECT_EQ(rig.loader.load_FromFile(rig.writeFile(QStringLiteral("w.bmp"), logo::whiteLogo())), 0);
            EXPECT_EQ(seen, during);
            // After the upload the sniffer is back in the state it had before, whatever the event
            // switch said.
            EXPECT_EQ(sniffer->Active(), before);
        }
    }
}

TEST(LoaderUploadRefused, BeforeAnythingIsSent)
{
    ScriptedRegister reg;
    struct Case {
        const char *name;
        std::function<void(LoaderRig &)> arrange;
        bool existingFile;
        int result;
        bool settingsWritten;
    };
    // A missing file gives -16; every broken setup gives -1. The settings file is written only in
    // the two command cases, so the command number is checked after it is written, while the other
    // cases are refused earlier.
    const Case cases[] = {
        {"missing file", [](LoaderRig &) {}, false, -16, false},
        {"no device", [](LoaderRig &r) { r.loader.setFiscalDevice(nullptr); }, true, -1, false},
        {"no utility component", [](LoaderRig &r) { r.device.setMisc(nullptr); }, true, -1, false},
        {"no error container", [](LoaderRig &r) { r.device.setErrContainer(nullptr); }, true, -1, false},
        {"Bluetooth", [](LoaderRig &r) { r.device.setCommunicationType(TCommunicationType::ct_Bluetooth); }, true, -1,
         false},
        {"command out of range", [](LoaderRig &r) { r.loader.setcmd_Upload(70000); }, true, -1, true},
        {"negative command", [](LoaderRig &r) { r.loader.setcmd_Upload(-1); }, true, -1, true},
    };
    for (const auto &c : cases) {
        LoaderRig r;
        ASSERT_TRUE(r.connect(reg.slavePath()));
        // arrange breaks one piece of the rig before the upload starts.
        c.arrange(r);
        const QString file = c.existingFile ? r.writeFile(QStringLiteral("w.bmp"), logo::whiteLogo())
                                            : r.path(QStringLiteral("none.bmp"));
        EXPECT_EQ(r.loader.load_FromFile(file), c.result) << c.name;
        EXPECT_EQ(QFileInfo::exists(r.loader.settingsFilePath()), c.settingsWritten) << c.name;
        // The port is closed before the next case's rig connects to the same slave path.
        r.device.RS232()->closeConnection();
    }
    // None of the cases sends a single upload request.
    EXPECT_TRUE(reg.dataOf(kUpload).isEmpty());
}

TEST(LoaderUploadRefused, ClosedPortGivesTheEnginesCode)
{
    LoaderRig r;
    // The rig is never connected, so the port is still closed when the upload starts.
    const int code = r.loader.load_FromFile(r.writeFile(QStringLiteral("w.bmp"), logo::whiteLogo()));
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1); // the engine's own reason, not "General error"
    EXPECT_EQ(r.errors.LastErrorCode(), code);
    EXPECT_TRUE(r.dialogs.alerts.isEmpty()) << r.dialogs.alerts.join('|').toStdString();
}

} // namespace
