#include "Connection.h"
#include "Signals.h"

#include "errors/ErrorCatalogue.h"
#include "fd/TDeviceDependent.h"
#include "fd/TDeviceSetup.h"
#include "transport/ConnectFailure.h"
#include "transport/TComPortsUsage.h"
#include "transport/TRS232Connector.h"
#include "transport/TSniffer.h"
#include "transport/TTCPIPConnector.h"

#include <QDir>
#include <QFileInfo>

namespace qnctl {

bool splitHostAndPort(const QString &text, QString &host, quint16 &port)
{
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0 || text.mid(close + 1, 1) != QLatin1String(":"))
            return false;
        host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
    } else {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        // More than one colon: an IPv6 address, which needs its brackets.
        if (colon < 0 || text.indexOf(QLatin1Char(':'), colon + 1) >= 0)
            return false;
        host = text.left(colon);
        portText = text.mid(colon + 1);
    }
    bool ok = false;
    const uint number = portText.toUInt(&ok);
    if (host.isEmpty() || !ok || number == 0 || number > 65535)
        return false;
    port = quint16(number);
    return true;
}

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
        QString host;
        quint16 port = 0;
        if (!splitHostAndPort(o.tcp, host, port))
            return usageError(ctx, QString(),
                              QStringLiteral("--tcp needs HOST:PORT or [IPv6 address]:PORT, got %1").arg(o.tcp));
        fDevice->setCommunicationType(TCommunicationType::ct_TCPIP);
        fDevice->TCPIP()->setAddress(host);
        fDevice->TCPIP()->setPort(port);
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
        if (file.isDir() || !s->setLogFile(o.sniff))
            return usageError(ctx, QString(), QStringLiteral("cannot write the traffic log %1").arg(o.sniff));
        s->setActive(true);
        s->setSaveToFile_isOn(true);
        if (!s->saveToFile_isOn())
            return usageError(ctx, QString(), QStringLiteral("cannot write the traffic log %1").arg(o.sniff));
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
    // A refused identification query leaves the register's name and numbers
    // empty: the register was not identified, so the connection is not used.
    const TI90 &i90 = fDevice->dd()->i90();
    if (code == 0 && i90.DeviceName().isEmpty() && i90.SerialNumber().isEmpty())
        code = -3;
    if (code == 0)
        return ExitOk;
    if (fErrors->LastErrorCode() != code)
        fErrors->setLastErrorCode(code);
    // The line opened but the register was not identified, or the device is
    // gone: the last line names what happened and the real cause's code. The
    // container's own line comes first unless it is only the generic -1,
    // which the cause line replaces.
    const TConnectFailure failure =
        describeIdentificationFailure(*connector, o.tcp.isEmpty() ? device : o.tcp, o.tcp.isEmpty() ? o.baud : 0);
    const bool deviceGone = failure.isEmpty() && device.startsWith(u'/') && !QFileInfo::exists(device);
    const bool causeFollows = !signals::stopRequested() && (!failure.isEmpty() || deviceGone);
    if (!(causeFollows && fErrors->LastErrorCode() == -1))
        reportLastError(ctx);
    if (signals::stopRequested()) {
        // Stopped while connecting: nothing more to explain.
    } else if (!failure.isEmpty()) {
        reportError(ctx, failure.causeCode,
                    failure.causeText.isEmpty() ? failure.summary : failure.summary + u' ' + failure.causeText);
    } else if (!device.isEmpty()) {
        const QString hint = describeOpenFailure(device);
        if (deviceGone)
            reportError(ctx, -16, device + QStringLiteral(": ") + hint);
        else if (!hint.isEmpty())
            ctx.err << device << ": " << hint << "\n";
    }
    ctx.err.flush();
    close();
    return ExitFailure;
}

} // namespace qnctl
