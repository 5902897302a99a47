// The Logo page's steps without the window: size check, sending, white logo.
#include "LoaderRig.h"
#include "ScriptedRegister.h"

#include "logo/LogoImage.h"
#include "logo/LogoPage.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace logotest;

namespace {

TEST(LogoPage, SizeCheck)
{
    struct Case {
        int width, height;
        bool fits;
    };
    const Case cases[] = {{384, 120, true}, {385, 120, false}, {384, 121, false}, {1, 1, true}, {200, 50, true}};
    LoaderRig rig;
    for (const auto &c : cases) {
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QSize size;
        ASSERT_TRUE(logo::pictureSize(rig.writeImage(QStringLiteral("p.bmp"), image), size));
        EXPECT_EQ(size, QSize(c.width, c.height));
        EXPECT_EQ(logo::fitsTheRegister(size), c.fits) << c.width << "x" << c.height;
    }
    EXPECT_EQ(logo::sizeText(QSize(384, 96)), QStringLiteral("384 x 96"));
    QSize size;
    QString why;
    EXPECT_FALSE(logo::pictureSize(rig.writeFile(QStringLiteral("t.bmp"), "text"), size, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(LogoPage, WhiteLogoFolderIsCreatedWithItsParents)
{
    LoaderRig rig;
    const QString folder = rig.path(QStringLiteral("a/b/Settings"));
    const QString file = logo::writeWhiteLogo(folder);
    EXPECT_EQ(file, folder + QStringLiteral("/white.bmp"));
    EXPECT_EQ(LoaderRig::readFile(file), logo::whiteLogo());

    // A file where the folder should be.
    const QString blocker = rig.writeFile(QStringLiteral("Settings"), "x");
    QString why;
    EXPECT_TRUE(logo::writeWhiteLogo(blocker, &why).isEmpty());
    EXPECT_EQ(why, logo::kCannotCreateSettings);
}

TEST(LogoPage, SendStoresEachResultAndStopsAtTheFirstFailure)
{
    ScriptedRegister reg;
    LoaderRig rig;
    ASSERT_TRUE(rig.connect(reg.slavePath()));
    const QString white = logo::writeWhiteLogo(rig.path(QStringLiteral("Settings")));
    EXPECT_EQ(logo::sendLogo(rig.loader, white), 0);
    EXPECT_EQ(rig.errors.LastErrorCode(), 0);
    QByteArray stored;
    reg.withDevice([&](qnsim::TSimDevice &d) { stored = d.logo(); });
    EXPECT_EQ(stored, logo::whiteLogo());

    // A file that is no picture fails in image_LoadFromFile: nothing is sent.
    const int before = int(reg.requests().size());
    EXPECT_EQ(logo::sendLogo(rig.loader, rig.writeFile(QStringLiteral("t.bmp"), "text")), -1);
    EXPECT_EQ(rig.errors.LastErrorCode(), -1);
    EXPECT_EQ(reg.requests().size(), before);
    EXPECT_EQ(logo::sendLogo(rig.loader, rig.path(QStringLiteral("none.bmp"))), -16);
    EXPECT_EQ(rig.errors.LastErrorCode(), -16);
}

} // namespace
