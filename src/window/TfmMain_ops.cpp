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
#include "transport/ConnectFailure.h"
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
    QString previous = keepSelection ? selectedDevice() : QString();
    const QFileInfo link(fVirtualLink);
    const bool virtualRunning = !fVirtualLink.isEmpty() && link.exists(); // a link whose target exists
    if (virtualRunning)
        TComPortsUsage::addVirtualPort(fVirtualLink);
    else if (!fVirtualLink.isEmpty())
        TComPortsUsage::removeVirtualPort(fVirtualLink);

    QList<TComPortsUsage::TPortEntry> entries = TComPortsUsage::discover();
    // The second entry, as the window always did (the first is often the
    // machine's own port); a single entry is selected as it is.
    int selected = entries.size() >= 2 ? 1 : int(entries.size()) - 1;
    if (virtualRunning) {
        // The virtual register is what the user started it for: first, and
        // selected when it has just appeared.
        if (fComPorts->findData(fVirtualLink, kPortDeviceRole) < 0)
            previous.clear();
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].device == fVirtualLink) {
                entries.move(i, 0);
                selected = 0;
                break;
            }
    }
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!previous.isEmpty() && entries[i].device == previous)
            selected = int(i);
    {
        const QSignalBlocker block(fComPorts);
        fComPorts->clear();
        // Each entry carries what Connect needs: the device and its number.
        for (const TComPortsUsage::TPortEntry &e : std::as_const(entries)) {
            fComPorts->addItem(e.entry, e.device);
            fComPorts->setItemData(fComPorts->count() - 1, e.number, kPortNumberRole);
        }
        fComPorts->setCurrentIndex(selected);
    }
    showPortDevice();
}

QString TfmMain::selectedDevice() const
{
    return fComPorts->currentIndex() < 0 ? QString() : fComPorts->currentData(kPortDeviceRole).toString();
}

void TfmMain::showPortDevice()
{
    const QString device = selectedDevice();
    if (device.isEmpty()) {
        fDeviceLabel->clear();
        return;
    }
    QString text = device;
    if (device == fVirtualLink)
        text += QStringLiteral("  (virtual register)");
    // The register that answered, on a line of its own below the port.
    if (FConnected && !fRegisterIdentity.isEmpty())
        text += u'\n' + fRegisterIdentity;
    fDeviceLabel->setText(text);
    fDeviceLabel->setToolTip(text);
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
        const int index = fComPorts->currentIndex();
        const QString device = index < 0 ? QString() : fComPorts->itemData(index, kPortDeviceRole).toString();
        if (device.isEmpty()) {
            fMisc->show_MyInfo(fComPorts->count() == 0
                                   ? QStringLiteral("No serial port was found. Plug in the register's cable or "
                                                    "adapter (or start the virtual register), then open the port "
                                                    "list again.")
                                   : QStringLiteral("Select the register's port in the list first."));
            return false;
        }
        const int baud = strToInt(fSpeeds->currentText());
        // Whatever was open before is closed: the connection is made on the
        // port and speed shown, and nowhere else.
        if (rs->Active())
            rs->closeConnection();
        rs->setPortPath(device);
        const int number = fComPorts->itemData(index, kPortNumberRole).toInt();
        if (number > 0)
            rs->setPort(number);
        rs->setBaudRate(baud);
        fDeviceComp->dd()->i90().setGetAfterConnect(true);
        QString where = fComPorts->itemText(index);
        if (where != device)
            where += QStringLiteral(" (%1)").arg(device);
        int code = 0;
        bool raised = false;
        try {
            code = rs->openConnection();
        } catch (const EFDException &) {
            raised = true;
            code = fErrCont->LastErrorCode();
        }
        if (code == 0 && !raised && rs->Active()) {
            fErrCont->setLastErrorCode(0);
            const TI90 &id = fDeviceComp->dd()->i90();
            fRegisterIdentity = QStringLiteral("%1, serial number %2, fiscal memory number %3")
                                    .arg(id.DeviceName(), id.SerialNumber(), id.FiscalMemoryNumber());
            return true;
        }
        if (code == 0)
            code = -3; // not open, nothing said: the open failed all the same
        if (rs->Active())
            rs->closeConnection();
        fErrCont->setLastErrorCode(code);
        const QString catalogue = fErrCont->LastErrorMessage() + QStringLiteral(" (error %1)").arg(code);
        const TConnectFailure failure = describeIdentificationFailure(*rs, where, baud);
        QString text;
        if (!failure.isEmpty()) {
            text = failure.summary;
            if (!failure.causeText.isEmpty())
                text += u'\n' + failure.causeText + QStringLiteral(" (error %1)").arg(failure.causeCode);
            text += u'\n' + catalogue;
        } else {
            // The port itself could not be opened: the plain reason.
            text = QStringLiteral("%1 could not be opened at %2 baud.\n%3\n\n%4")
                       .arg(where)
                       .arg(baud)
                       .arg(catalogue, describeOpenFailure(device));
        }
        fMisc->show_MyInfo(text);
        return false;
    } catch (const std::exception &e) {
        if (rs->Active())
            rs->closeConnection();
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
    if (!Value)
        fRegisterIdentity.clear();
    fBtnConnect->setText(Value ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    for (QPushButton *b : {fBtnReadECR, fBtnDEL, fBtnSaveECR, fBtnLoadLogo, fBtnDelLogo})
        b->setEnabled(Value);
    // The port and speed shown are the ones connected to, until Disconnect.
    fComPorts->setEnabled(!Value);
    fSpeeds->setEnabled(!Value);
    showPortDevice();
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
