// The Logo page: load a bitmap into the register, or delete the register's
// logo by sending an all-white one.
#include "window/TfmMain.h"

#include "errors/RegisterStateHints.h"
#include "errors/TErrContainer.h"
#include "fd/TFiscalDevice.h"
#include "logo/LogoImage.h"
#include "logo/LogoPage.h"
#include "logo/TLoaderLogo.h"
#include "misc/TFDMisc.h"
#include "window/TFileChooser.h"

#include <QLabel>
#include <QPushButton>

namespace {

QString exceptionText(const std::exception &e)
{
    if (const auto *fd = dynamic_cast<const EFDException *>(&e))
        return fd->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

void TfmMain::sendLogo(const QString &fileName, const char *doneMessage)
{
    // The loader's settings file goes to the tool's own folder, known only now
    // (it follows the environment); without one it is not written.
    fLoader->Settings().setFolder(logo::settingsFolder());
    int code = fLoader->image_LoadFromFile(fileName);
    fErrCont->setLastErrorCode(code);
    if (code != 0) {
        fMisc->show_MyAlert(fErrCont->LastErrorMessage());
        return;
    }
    // The size shown is the size of the picture now in the preview.
    if (fLoader->Image())
        fImgSize->setText(logo::sizeText(fLoader->Image()->picture().size()));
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
        fMisc->show_MyAlert(qn::errors::withRegisterStateHint(code, fErrCont->LastErrorMessage()));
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
            // Judged by its content before anything is sent: one message for
            // a file the register would refuse.
            const logo::TLogoFileCheck check = logo::checkLogoFile(file);
            if (check.size.isValid())
                fImgSize->setText(logo::sizeText(check.size));
            else
                fImgSize->setText(QStringLiteral("..."));
            switch (check.verdict) {
            case logo::TLogoFileCheck::Fits:
                sendLogo(file, "Logo loaded.");
                break;
            case logo::TLogoFileCheck::WrongSize:
                fMisc->show_MyInfo(logo::kWrongSize);
                break;
            case logo::TLogoFileCheck::NotMonoBitmap:
                fMisc->show_MyAlert(check.message);
                break;
            case logo::TLogoFileCheck::Unreadable:
            case logo::TLogoFileCheck::Truncated:
                throw EFDException(QStringLiteral("Bitmap image is not valid (%1)").arg(check.message));
            }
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
        QString why;
        const QString folder = logo::whiteLogoFolder(&why);
        const QString white = folder.isEmpty() ? QString() : logo::writeWhiteLogo(folder, &why);
        if (white.isEmpty())
            fMisc->show_MyInfo(why);
        else
            sendLogo(white, "Logo deleted.");
    } catch (const std::exception &e) {
        fMisc->show_MyAlert(exceptionText(e));
    }
    leaveBusy();
}
