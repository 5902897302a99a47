// The main window's operations: start, connect and disconnect, the control
// rules and the Items page's buttons.
#include "window/TfmMain.h"

#include "app/TArticleOperations.h"
#include "app/TArticleTable.h"
#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "logo/TLoaderLogo.h"
#include "misc/FormatSettings.h"
#include "misc/TFDMisc.h"
#include "transport/TComPortsUsage.h"
#include "transport/TRS232Connector.h"
#include "window/TArticleGrid.h"
#include "window/TFileChooser.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

QString exceptionText(const std::exception &e)
{
    if (const auto *fd = dynamic_cast<const EFDException *>(&e))
        return fd->message();
    return QString::fromLocal8Bit(e.what());
}

QString prefixed(const char *label, const QString &text)
{
    return QStringLiteral("Exception in method \"%1\":").arg(QLatin1String(label)) + text;
}

// The platform's conversion of a text to an integer: optional blanks and sign,
// decimal digits; anything else is refused with the usual message.
int strToInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EFDException(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace

QString TfmMain::defaultVirtualRegisterLink()
{
    const QString fromEnv = qEnvironmentVariable("QN_VIRTUAL_REGISTER");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QStringLiteral("user");
    return QStringLiteral("/tmp/qn-demo-") + user;
}

bool TfmMain::Stop_read() const
{
    return fOps->stopRequested();
}

void TfmMain::showException(const char *label, const QString &text)
{
    fMisc->show_MyAlert(prefixed(label, text));
}

QString TfmMain::chooseFile(int kind)
{
    return fChooser ? fChooser->choose(IFileChooser::TKind(kind)) : QString();
}

// --- Start ---------------------------------------------------------------------

void TfmMain::FormShow()
{
    try {
        // The article table starts empty on every show.
        fOps->clearTable();
        ArticlesControls();
        TFormatSettings &fs = TFormatSettings::instance();
        fs.setDecimalSeparator(u'.');
        fs.setDateSeparator(u'.');
        fs.setTimeSeparator(u':');
        fs.setShortDateFormat(qn::fmt::kShortDate.toString());
        fs.setShortTimeFormat(qn::fmt::kTime.toString());
        fs.setLongTimeFormat(qn::fmt::kTime.toString());
        // The typing restrictions of the decimal columns are the grid's cell
        // editors (TArticleCellDelegate).
        // The stop flag: every operation starts with it cleared.
        SetConnected(false);
        fillPorts();
    } catch (const std::exception &e) {
        showException("FormShow", exceptionText(e));
    }
}

void TfmMain::fillPorts(bool keepSelection)
{
    const QString previous = keepSelection ? fComPorts->currentText() : QString();
    const QFileInfo link(fVirtualLink);
    const bool virtualRunning = !fVirtualLink.isEmpty() && link.exists(); // a link whose target exists
    if (virtualRunning)
        TComPortsUsage::addVirtualPort(fVirtualLink);
    else if (!fVirtualLink.isEmpty())
        TComPortsUsage::removeVirtualPort(fVirtualLink);

    QStringList entries;
    fill_ComPortsCombo(entries);
    int selected = entries.size() >= 2 ? 1 : -1; // the second entry, as the window always did
    if (virtualRunning) {
        // The virtual register is what the user started it for: first and selected.
        const qint32 number = TComPortsUsage::portNumberForDevice(fVirtualLink);
        if (number > 0) {
            const QString entry = TComPortsUsage::entryText(number);
            entries.removeAll(entry);
            entries.prepend(entry);
            selected = 0;
        }
    }
    if (!previous.isEmpty() && entries.contains(previous))
        selected = int(entries.indexOf(previous));
    {
        const QSignalBlocker block(fComPorts);
        fComPorts->clear();
        fComPorts->addItems(entries);
        fComPorts->setCurrentIndex(selected);
    }
    showPortDevice();
}

QString TfmMain::selectedDevice() const
{
    if (fComPorts->currentIndex() < 0)
        return QString();
    return TComPortsUsage::deviceForEntry(fComPorts->currentText());
}

void TfmMain::showPortDevice()
{
    const QString device = selectedDevice();
    if (device.isEmpty()) {
        fDeviceLabel->clear();
        return;
    }
    if (device == fVirtualLink)
        fDeviceLabel->setText(device + QStringLiteral("  (virtual register)"));
    else
        fDeviceLabel->setText(device);
}

// --- Connecting ----------------------------------------------------------------

void TfmMain::btnConnectClick()
{
    fBtnConnect->setEnabled(false);
    try {
        if (FConnected) {
            if (FWorking) {
                // Inside a running operation: stop it, disconnect when it has returned.
                fDisconnectWhenIdle = true;
                fOps->requestStop();
                fLoader->setStopThis(true);
            } else {
                Disconnect();
            }
        } else {
            SetConnected(connectECR());
            if (!FWorking)
                fBtnStop->setEnabled(false);
        }
    } catch (const std::exception &e) {
        fMisc->show_MyAlert(prefixed("btnConnectClick", exceptionText(e)));
    }
    fBtnConnect->setEnabled(true);
}

bool TfmMain::connectECR()
{
    TRS232Connector *rs = fDeviceComp->RS232();
    try {
        const int port = strToInt(fComPorts->currentText().mid(4));
        const int baud = strToInt(fSpeeds->currentText());
        rs->setPortPath(QString());
        rs->setPort(port);
        rs->setBaudRate(baud);
        fDeviceComp->dd()->i90().setGetAfterConnect(true);
        try {
            const int code = rs->openConnection();
            fErrCont->setLastErrorCode(code);
        } catch (const EFDException &e) {
            // The plain reason of a port that could not be opened.
            QString text = e.message();
            if (!rs->Active())
                text += QStringLiteral("\n\n") + describeOpenFailure(rs->deviceName());
            fMisc->show_MyInfo(text);
            return false;
        }
        if (fErrCont->LastErrorCode() != 0) {
            fMisc->show_MyAlert(fErrCont->LastErrorMessage());
            return false;
        }
        return rs->Active();
    } catch (const std::exception &e) {
        fMisc->show_MyInfo(exceptionText(e));
        return false;
    }
}

void TfmMain::Disconnect()
{
    fDeviceComp->RS232()->closeConnection();
    SetConnected(false);
}

void TfmMain::SetConnected(bool Value)
{
    FConnected = Value;
    fBtnConnect->setText(Value ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    for (QPushButton *b : {fBtnReadECR, fBtnDEL, fBtnSaveECR, fBtnLoadLogo, fBtnDelLogo})
        b->setEnabled(Value);
    ArticlesControls();
}

// --- Control rules -------------------------------------------------------------

void TfmMain::OpraviControlite(bool Value)
{
    SetWorking(!Value);
    for (QPushButton *b : {fBtnImport, fBtnImportNew, fBtnSaveToFile, fBtnClear})
        b->setEnabled(Value);
    // The register buttons come back only while connected.
    for (QPushButton *b : {fBtnSaveECR, fBtnReadECR, fBtnDEL})
        b->setEnabled(Value && FConnected);
    fBtnStop->setEnabled(false);
    fGrid->setReadOnly(!Value);
    ArticlesControls();
}

void TfmMain::ArticlesControls()
{
    const bool hasRows = fTable->count() > 0;
    fBtnClear->setEnabled(hasRows);
    for (QPushButton *b : {fBtnDEL, fBtnLoadLogo, fBtnDelLogo})
        b->setEnabled(FConnected);
    if (FConnected) {
        const bool any = hasRows || fGrid->isEditingRow();
        fBtnSaveECR->setEnabled(any);
        fBtnSaveToFile->setEnabled(any);
        if (!FWorking)
            fBtnStop->setEnabled(false);
    }
    if (FWorking) {
        // While an operation runs, nothing else may start from its message
        // pumping: only Stop (when the operation offers it), Connect, the grid
        // and the pages stay usable.
        for (QPushButton *b : {fBtnImport, fBtnImportNew, fBtnSaveToFile, fBtnSaveECR, fBtnReadECR, fBtnDEL, fBtnClear,
                               fBtnLoadLogo, fBtnDelLogo})
            b->setEnabled(false);
    }
}

bool TfmMain::StatusUpdate()
{
    return fOps->StatusUpdate();
}

// --- Items page ----------------------------------------------------------------

void TfmMain::btnReadECRClick()
{
    if (FWorking || !FConnected)
        return;
    fGrid->finishEditing();
    fOps->readItemsFromEcr();
}

void TfmMain::btnSaveECRClick()
{
    if (FWorking || !FConnected)
        return;
    // What is typed counts; a new row nobody filled in is not sent.
    fGrid->finishEditing();
    fGrid->cancelUntouchedNewRow();
    fOps->saveItemsToEcr();
}

void TfmMain::btnDELClick()
{
    if (FWorking || !FConnected)
        return;
    fGrid->finishEditing();
    fOps->deleteItemsInEcr(true);
}

void TfmMain::btnImportClick()
{
    importCsv(false);
}

void TfmMain::btnImportNewClick()
{
    importCsv(true);
}

void TfmMain::importCsv(bool newLayout)
{
    if (FWorking)
        return;
    fGrid->finishEditing();
    enterBusy();
    const QString file = chooseFile(IFileChooser::OpenCsv);
    if (!file.isEmpty()) {
        qn::app::TCsvReadOptions csv;
        csv.oldCodePage = fOldCodePage->currentData().toInt();
        fOps->setCsvReadOptions(csv);
        fOps->importFile(file, newLayout ? TCsvLayout::New : TCsvLayout::Old);
    }
    leaveBusy();
}

void TfmMain::btnSaveToFileClick()
{
    if (FWorking)
        return;
    fGrid->finishEditing();
    fGrid->cancelUntouchedNewRow();
    enterBusy();
    try {
        const QString file = chooseFile(IFileChooser::SaveCsv);
        if (!file.isEmpty())
            fOps->exportFile(file);
    } catch (const std::exception &e) {
        showException("jvbExportClick", exceptionText(e));
    }
    leaveBusy();
}

void TfmMain::btnClearClick()
{
    if (FWorking)
        return;
    fGrid->finishEditing();
    fOps->clearTable();
    ArticlesControls();
    repaint();
}

void TfmMain::btnStopClick()
{
    fOps->requestStop();
    if (fLogoRunning)
        fLoader->setStopThis(true);
    fBtnStop->setEnabled(false);
}
