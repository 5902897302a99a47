// The Logo page: load a bitmap into the register, or delete the register's
// logo by sending an all-white one.
#include "window/TfmMain.h"

#include "errors/TErrContainer.h"
#include "fd/TFiscalDevice.h"
#include "logo/LogoImage.h"
#include "logo/TLoaderLogo.h"
#include "misc/TFDMisc.h"
#include "window/TFileChooser.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

namespace {

const char *const kSettingsFolder = "./Settings";
const char *const kWhiteLogoFile = "./Settings/white.bmp";

QString exceptionText(const std::exception &e)
{
    if (const auto *fd = dynamic_cast<const EFDException *>(&e))
        return fd->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

void TfmMain::sendLogo(const QString &fileName, const char *doneMessage)
{
    int code = fLoader->image_LoadFromFile(fileName);
    fErrCont->setLastErrorCode(code);
    if (code != 0) {
        fMisc->show_MyAlert(fErrCont->LastErrorMessage());
        return;
    }
    fLoader->setStopThis(false);
    fLogoRunning = true;
    fBtnStop->setEnabled(true);
    try {
        code = fLoader->load_FromFile(fileName);
    } catch (...) {
        fLogoRunning = false;
        fBtnStop->setEnabled(false);
        throw;
    }
    fLogoRunning = false;
    fBtnStop->setEnabled(false);
    fErrCont->setLastErrorCode(code);
    // Stopped between chunks, or in a chunk the register had not answered.
    const bool stopped = fLoader->StopThis() || fDeviceComp->stopRequested();
    fLoader->setStopThis(false);
    if (stopped)
        // The loader ends a stopped upload without telling the register to
        // keep the picture: nothing was loaded.
        fMisc->show_MyInfo(QStringLiteral("Logo transfer stopped; the register keeps its previous logo."));
    else if (code == 0)
        fMisc->show_MyInfo(QLatin1String(doneMessage));
    else
        fMisc->show_MyAlert(fErrCont->LastErrorMessage());
}

void TfmMain::btnLoadLogoClick()
{
    if (FWorking || !FConnected)
        return;
    fBtnLoadLogo->setEnabled(false);
    enterBusy();
    try {
        const QString file = chooseFile(IFileChooser::OpenBmp);
        if (!file.isEmpty()) {
            QImageReader reader(file, "bmp");
            const QImage picture = reader.read();
            if (picture.isNull())
                throw EFDException(QStringLiteral("Bitmap image is not valid (%1)").arg(reader.errorString()));
            fImgSize->setText(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
            if (picture.width() > logo::kLogoWidth || picture.height() > logo::kLogoHeight)
                fMisc->show_MyInfo(QStringLiteral("Wrong size."));
            else
                sendLogo(file, "Logo loaded.");
        }
    } catch (const std::exception &e) {
        fMisc->show_MyAlert(QStringLiteral("Exception in method \"btnLoadLogoClick\":") + exceptionText(e));
    }
    leaveBusy();
    fBtnLoadLogo->setEnabled(FConnected && !FWorking);
}

void TfmMain::btnDelLogoClick()
{
    if (FWorking || !FConnected)
        return;
    // Busy for the transfer, so that nothing else starts from its message pumping.
    enterBusy();
    try {
        if (!QDir().mkpath(QLatin1String(kSettingsFolder))) {
            fMisc->show_MyInfo(
                QStringLiteral("Cannot create folder \"\\Settings\", create it manually in the exe folder."));
        } else {
            logo::saveWhiteLogo(QLatin1String(kWhiteLogoFile));
            sendLogo(QLatin1String(kWhiteLogoFile), "Logo deleted.");
        }
    } catch (const std::exception &e) {
        fMisc->show_MyAlert(exceptionText(e));
    }
    leaveBusy();
}
