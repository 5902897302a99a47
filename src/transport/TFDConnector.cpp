/*
 * Shared base of the connectors. It reaches the owner's error container, utility component,
 * dialogs and identification through IConnectorOwner, logs and records traffic through a sniffer,
 * and throws when the container's raise mode is on. Most helpers do nothing or return 0 when the
 * owner or container is missing. identifyAfterConnect runs the owner's identification after an
 * open and keeps the failure code and message.
 */
#include "transport/TFDConnector.h"

#include "errors/TErrContainer.h"
#include "misc/TFDMisc.h"
#include "misc/UiHooks.h"
#include "transport/TSniffer.h"

#include <QThread>
#include <QtDebug>

namespace {

const char *const kNoContainerText = "Error container component not assigned. Please assign this component!";

} // namespace

TFDConnector::TFDConnector(IConnectorOwner *owner, QObject *parent) : QObject(parent), fOwner(owner)
{
    // The own sniffer is a child QObject, so it lives as long as the connector and stands in
    // whenever no other sniffer is assigned.
    fOwnSniffer = new TSniffer(this);
    fOwnSniffer->initSniffer();
    fSniffer = fOwnSniffer;
}

TFDConnector::~TFDConnector() = default;

TSniffer *TFDConnector::Sniffer() const
{
    // An assigned sniffer that went away leaves the connector with its own one.
    return fSniffer ? fSniffer.data() : fOwnSniffer;
}

void TFDConnector::setSniffer(TSniffer *sniffer)
{
    fSniffer = sniffer;
}

TErrContainer *TFDConnector::errContainer() const
{
    return fOwner ? fOwner->connectorErrContainer() : nullptr;
}

TFDMisc *TFDConnector::misc() const
{
    return fOwner ? fOwner->connectorMisc() : nullptr;
}

int TFDConnector::check_Components()
{
    IDialogs *dialogs = fOwner ? fOwner->connectorDialogs() : nullptr;
    auto show = [dialogs](const QString &text) {
        if (dialogs)
            dialogs->alert(QString(), text);
        else
            qWarning().noquote() << text;
    };
    TErrContainer *ec = errContainer();
    // The container is checked first because the message for a missing utility component comes
    // from its catalogue; without a container only a fixed text can be shown.
    if (!ec) {
        show(QString::fromLatin1(kNoContainerText));
        return -33017;
    }
    if (!misc()) {
        ec->setLastErrorCode(-33016);
        show(ec->LastErrorMessage());
        return -33016;
    }
    return 0;
}

void TFDConnector::setCode(int code)
{
    if (TErrContainer *ec = errContainer())
        ec->setLastErrorCode(code);
}

int TFDConnector::code() const
{
    TErrContainer *ec = errContainer();
    return ec ? ec->LastErrorCode() : 0;
}

bool TFDConnector::raiseMode() const
{
    TErrContainer *ec = errContainer();
    return ec && ec->RaiseMode();
}

void TFDConnector::logLine(const QString &text, bool withDateTime)
{
    TSniffer *s = Sniffer();
    if (s && s->saveToFile_isOn())
        s->logThis(text, withDateTime);
}

void TFDConnector::logLastError()
{
    if (TErrContainer *ec = errContainer())
        logLine(ec->LastErrorMessage());
}

void TFDConnector::raiseIfFailed()
{
    if (code() != 0 && raiseMode())
        raiseAlways();
}

void TFDConnector::raiseAlways()
{
    TErrContainer *ec = errContainer();
    // Throws with the last error message whenever raise mode is on, even for code 0; raiseIfFailed
    // adds the nonzero check.
    if (ec && ec->RaiseMode())
        throw EFDException(ec->LastErrorMessage());
}

void TFDConnector::recordToDevice(const quint8 *bytes, quint32 count)
{
    TSniffer *s = Sniffer();
    // Bytes are recorded only while the sniffer is active and a utility component is assigned.
    if (!s || !s->Active() || !misc())
        return;
    for (quint32 i = 0; i < count; ++i)
        TFDMisc::putByteToHEX(bytes[i], s->values.cHEX.toDeviceValue);
}

void TFDConnector::recordFromDevice(const quint8 *bytes, quint32 count)
{
    TSniffer *s = Sniffer();
    if (!s || !s->Active() || !misc())
        return;
    for (quint32 i = 0; i < count; ++i)
        TFDMisc::putByteToHEX(bytes[i], s->values.cHEX.fromDeviceValue);
}

bool TFDConnector::reportNotActive(const QString &message)
{
    // An empty message reports the container's last error; a given message is logged and thrown in
    // raise mode. Every call that does not throw returns false, for the caller to pass on.
    if (message.isEmpty()) {
        logLastError();
        raiseAlways();
    } else {
        logLine(message);
        if (raiseMode())
            throw EFDException(message);
    }
    return false;
}

int TFDConnector::identifyAfterConnect(int delayMs)
{
    IConnectorOwner *o = connectorOwner();
    if (!o || !o->connectorGetAfterConnect())
        return 0;
    if (delayMs > 0)
        sleepStoppable(delayMs); // the device needs a moment before it answers
    // A stop during the delay returns -3 without recording an identification failure.
    if (waitControl()->stopRequested())
        return -3;
    if (o->connectorGetFromDevice())
        return 0;
    TErrContainer *ec = errContainer();
    // Without a container the failure is recorded as -3 with no message; a container code of 0
    // after a failed identification also becomes -3, so a recorded failure is never 0.
    fIdentificationCode = ec ? ec->LastErrorCode() : -3;
    fIdentificationMessage = ec ? ec->LastErrorMessage() : QString();
    if (fIdentificationCode == 0) {
        // Every query was answered, but not with what an identification holds.
        fIdentificationCode = -3;
        fIdentificationMessage.clear();
    }
    return -3;
}

void TFDConnector::clearIdentificationFailure()
{
    fIdentificationCode = 0;
    fIdentificationMessage.clear();
}

void TFDConnector::sleepStoppable(qint64 ms) const
{
    const TWaitControl &w = *waitControl();
    const QDeadlineTimer until(ms);
    // Sleeps in slices that sliceMs picks from the time left, ending when it gives no positive
    // slice. identifyAfterConnect passes only positive delays; QDeadlineTimer would treat a
    // negative one as never expiring.
    for (int slice = w.sliceMs(until.remainingTime()); slice > 0; slice = w.sliceMs(until.remainingTime()))
        QThread::msleep(quint64(slice));
}
