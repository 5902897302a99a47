#include "Connection.h"
#include "Signals.h"

#include "errors/ErrorCatalogue.h"
#include "fd/TDeviceDependent.h"
#include "fd/TDeviceSetup.h"
#include "transport/TComPortsUsage.h"
#include "transport/TRS232Connector.h"
#include "transport/TSniffer.h"
#include "transport/TTCPIPConnector.h"

#include <QDir>
#include <QFileInfo>

namespace qnctl {

DeviceConnection::DeviceConnection()
    : fErrors(std::make_unique<TErrContainer>()), fMisc(std::make_unique<TFDMisc>()),
      fDevice(std::make_unique<TFiscalDevice>())
{
    fdsetup::applyDesignSettings(*fDevice, fErrors.get(), fMisc.get());
}

DeviceConnection::~DeviceConnection()
{
    close();
    fDevice.reset(); // before the container and the utility component it refers to
}

void DeviceConnection::close()
{
    if (!fDevice)
        return;
    for (TFDConnector *c :
         {static_cast<TFDConnector *>(fDevice->RS232()), static_cast<TFDConnector *>(fDevice->TCPIP())})
        if (c && c->Active())
            c->closeConnection();
}

int DeviceConnection::reportLastError(Context &ctx)
{
    if (signals::stopRequested()) {
        // Ctrl-C ended the command: its failure is the stop, not the register's.
        ctx.err << "Stopped.\n";
        ctx.err.flush();
        return ExitFailure;
    }
    return reportError(ctx, fErrors->LastErrorCode(), fErrors->LastErrorMessage());
}

int DeviceConnection::open(Context &ctx)
{
    const GlobalOptions &o = ctx.opt;
    const auto language = qn::errors::languageFromName(o.language);
    if (!language)
        return usageError(ctx, QString(), QStringLiteral("unknown language %1").arg(o.language));
    fErrors->setLanguage(*language);

    const TPacketFormat format = o.protocol == 1 ? TPacketFormat::protocol_Type1 : TPacketFormat::protocol_Type2;
    // The design already sets the register's format together with the model's
    // status texts and error flags; setting the format again would reset them.
    if (format != fDevice->dd()->LowLevel().ProtocolType()) {
        fDevice->dd()->LowLevel().setProtocolType(format);
        fDevice->set_PacketFormat(format);
    }

    TFDConnector *connector = nullptr;
    QString device; // what is opened, for the failure hint
    if (!o.tcp.isEmpty()) {
        const qsizetype colon = o.tcp.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const uint port = colon > 0 ? o.tcp.mid(colon + 1).toUInt(&ok) : 0;
        if (!ok || port == 0 || port > 65535)
            return usageError(ctx, QString(), QStringLiteral("--tcp needs HOST:PORT, got %1").arg(o.tcp));
        fDevice->setCommunicationType(TCommunicationType::ct_TCPIP);
        fDevice->TCPIP()->setAddress(o.tcp.left(colon));
        fDevice->TCPIP()->setPort(quint16(port));
        connector = fDevice->TCPIP();
    } else {
        if (o.port.isEmpty())
            return usageError(ctx, QString(), QStringLiteral("--port or --tcp is required"));
        TRS232Connector *rs = fDevice->RS232();
        if (o.port.contains(QLatin1Char('/'))) {
            rs->setPortPath(o.port);
        } else {
            const qint32 n = TComPortsUsage::calculate_FromText(o.port);
            if (n <= 0)
                return usageError(ctx, QString(), QStringLiteral("bad port %1").arg(o.port));
            rs->setPort(n);
        }
        rs->setBaudRate(o.baud);
        fDevice->setCommunicationType(TCommunicationType::ct_RS232);
        connector = rs;
        device = rs->deviceName();
    }

    if (!o.sniff.isEmpty()) {
        TSniffer *s = connector->Sniffer();
        const QFileInfo file(o.sniff);
        s->setLogFolder(QDir::cleanPath(file.absolutePath()) + QLatin1Char('/'));
        s->setLogFileName(file.fileName());
        s->setActive(true);
        s->setSaveToFile_isOn(true);
        if (!s->saveToFile_isOn())
            return usageError(ctx, QString(),
                              QStringLiteral("cannot write the traffic log in %1").arg(file.absolutePath()));
    }

    // Connect as the window does: identification right after opening.
    fDevice->dd()->i90().setGetAfterConnect(true);
    int code = 0;
    try {
        code = connector->openConnection();
    } catch (const EFDException &) {
        code = fErrors->LastErrorCode();
    }
    if (code == 0 && !connector->Active())
        code = -3;
    if (code == 0)
        return ExitOk;
    if (fErrors->LastErrorCode() != code)
        fErrors->setLastErrorCode(code);
    const bool opened = connector->Active();
    reportLastError(ctx);
    if (!opened && !device.isEmpty() && !signals::stopRequested()) {
        const QString hint = describeOpenFailure(device);
        if (!hint.isEmpty())
            ctx.err << device << ": " << hint << "\n";
    }
    ctx.err.flush();
    close();
    return ExitFailure;
}

} // namespace qnctl
