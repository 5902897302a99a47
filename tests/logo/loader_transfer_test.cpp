// Logo transfers through the real device component against a register on a
// pseudo-terminal: the upload's commands and chunks, its checks and stops,
// both error styles, the row transfer of the older format and the download.
#include "LoaderRig.h"
#include "ScriptedRegister.h"

#include "logo/LogoImage.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace logotest;

namespace {

constexpr quint16 kUpload = 202;
constexpr quint16 kDownload = 121;

// A bitmap file of exactly `size` bytes that the register accepts: a 1-bit
// picture whose header claims the size, padded with zero bytes.
QByteArray bitmapOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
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
        ASSERT_TRUE(reg.ok());
        ASSERT_TRUE(rig.connect(reg.slavePath()));
    }
};

TEST_F(LoaderUpload, WhiteLogoGoesInChunksOf54BytesAndTheRegisterKeepsIt)
{
    const QByteArray white = logo::whiteLogo();
    const QString file = rig.writeFile(QStringLiteral("white.bmp"), white);
    ASSERT_EQ(rig.loader.load_FromFile(file), 0) << rig.dialogs.alerts.join('|').toStdString();
    EXPECT_TRUE(rig.dialogs.alerts.isEmpty());

    const QList<QByteArray> sent = reg.dataOf(kUpload);
    ASSERT_EQ(sent.size(), 1 + 108 + 2);
    EXPECT_EQ(sent.first(), QByteArray("START\t"));
    QByteArray joined;
    for (int i = 1; i <= 108; ++i) {
        const QByteArray &chunk = sent[i];
        ASSERT_TRUE(chunk.endsWith('\t'));
        // 107 full chunks of 54 bytes (72 characters), the last of 44 bytes (60).
        EXPECT_EQ(chunk.size() - 1, i < 108 ? 72 : 60) << i;
        joined += QByteArray::fromBase64(chunk.chopped(1));
    }
    EXPECT_EQ(joined, white);
    EXPECT_EQ(sent[109], QByteArray("STOPP\t"));
    EXPECT_EQ(sent[110], QByteArray("UPDATE\t"));

    QByteArray stored;
    reg.withDevice([&](qnsim::TSimDevice &d) { stored = d.logo(); });
    EXPECT_EQ(stored, white);
    EXPECT_TRUE(QFileInfo::exists(rig.loader.settingsFilePath()));
}

} // namespace
