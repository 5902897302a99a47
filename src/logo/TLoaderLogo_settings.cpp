// The loader's settings file: where it lives, what it holds and how reading it
// reconfigures the device component.
#include "logo/TLoaderLogo.h"

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "misc/SafeFiles.h"
#include "misc/TFDMisc.h"
#include "misc/TIniFile.h"
#include "transport/TComPortsUsage.h"
#include "transport/TRS232Connector.h"
#include "transport/TSniffer.h"
#include "transport/TTCPIPConnector.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kDevice = QStringLiteral("DeviceDepended");
const QString kProgram = QStringLiteral("Program");
const QString kTabName = QStringLiteral("[TAB]");

// A tab is stored under the name "[TAB]"; any other delimiter is stored as it is.
// delimiterFromText reverses this mapping.
QString delimiterToText(const QString &delimiter)
{
    return delimiter == QLatin1String("\t") ? kTabName : delimiter;
}

// An empty text also reads as a tab, so a blank key gives "\t". For example, "," stays "," and
// "[TAB]" becomes "\t".
QString delimiterFromText(const QString &text)
{
    return text.isEmpty() || text == kTabName ? QStringLiteral("\t") : text;
}

// Adds "/" only when it is missing: "cfg" becomes "cfg/" and "cfg/" stays the same. An empty
// folder stays empty, so it never turns into the root "/".
QString withPathDelimiter(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

// Unlike settingsFile, this neither changes the stored folder nor creates it. With an empty folder
// the result is the bare file name.
QString TLoaderLogo::settingsFilePath() const
{
    return withPathDelimiter(fSettings.Folder()) + fSettings.FileName();
}

// Stores the folder back with its trailing "/", then creates it with any missing parents. It fails
// only for an empty folder or one that cannot be made.
bool TLoaderLogo::settingsFile(QString &fileName)
{
    fSettings.setFolder(withPathDelimiter(fSettings.Folder()));
    const QString folder = fSettings.Folder();
    // No folder: no place for the file (it never goes to the current folder).
    if (folder.isEmpty() || (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)))
        return false;
    fileName = folder + fSettings.FileName();
    return true;
}

int TLoaderLogo::settings_Load_FromFile()
{
    return withSettingsFile(&TLoaderLogo::readSettings);
}

int TLoaderLogo::settings_Save_ToFile()
{
    return withSettingsFile(&TLoaderLogo::writeSettings);
}

// Returns -16 without the device components, -1 when there is no folder or on any exception, and
// otherwise the result of the read or write member it was given.
int TLoaderLogo::withSettingsFile(int (TLoaderLogo::*access)(const QString &))
{
    if (!components())
        return -16;
    try {
        QString fileName;
        if (!settingsFile(fileName))
            return -1;
        return (this->*access)(fileName);
    } catch (...) {
        return -1;
    }
}

int TLoaderLogo::readSettings(const QString &fileName)
{
    // A missing file reads as empty: every default applies. Each value is
    // applied as soon as it is read; an error stops reading and keeps what
    // was applied.
    TIniFile ini(fileName);
    TFiscalDevice *device = fFiscalDevice.data();
    // Without a device-dependent component nothing is read or applied.
    TDeviceDependent *dd = device->dd();
    if (!dd)
        return -1;

    // Only the value 1 selects the first packet format; any other number selects the second.
    // fProtocolType keeps the raw number, so a file with 3 uses the second format while
    // ProtocolNumber reports 3.
    const qint64 protocol = ini.ReadInteger(kDevice, QStringLiteral("ProtocolType"), 1);
    fProtocolType = qint32(protocol);
    dd->LowLevel().setProtocolType(protocol == 1 ? TPacketFormat::protocol_Type1 : TPacketFormat::protocol_Type2);

    const qint64 codePage = ini.ReadInteger(kDevice, QStringLiteral("CodePage"), 1251);
    // The code page must fit an unsigned 32-bit value. An out-of-range value ends the read after
    // the protocol type has already been applied.
    if (codePage < 0 || codePage > 0xFFFFFFFFll)
        return -1;
    dd->setCodePage(quint32(codePage));

    fDelimiters.setSend(
        delimiterFromText(ini.ReadString(kDevice, QStringLiteral("SendDelimiter"), QStringLiteral(","))));
    fDelimiters.setRecieve(
        delimiterFromText(ini.ReadString(kDevice, QStringLiteral("RecieveDelimiter"), QStringLiteral("\t"))));

    const QString style = ini.ReadString(kDevice, QStringLiteral("ErrorStyle"), QStringLiteral("errorCode"));
    // Only a full match of "pfStyle" selects that style; any other text, including an empty one,
    // gives errorCode.
    device->setErrorStyle(TFDMisc::StrToCase_FullMatch(style, {QStringLiteral("pfStyle")}) == 0
                              ? TErrorStyle::pfStyle
                              : TErrorStyle::errorCode);

    // Stored without a range check; a command number outside 0 to 65535 fails only when a transfer
    // uses it.
    fUploadCommand = qint32(ini.ReadInteger(kDevice, QStringLiteral("UploadCommand"), 202));
    fDownloadCommand = qint32(ini.ReadInteger(kDevice, QStringLiteral("DownloadCommand"), 121));

    fCommunicationType = ini.ReadString(kProgram, QStringLiteral("CommunicationType"), QStringLiteral("RS232"));
    // Only a full match of "TCPIP" selects TCP/IP; anything else falls back to RS232.
    device->setCommunicationType(TFDMisc::StrToCase_FullMatch(fCommunicationType, {QStringLiteral("TCPIP")}) == 0
                                     ? TCommunicationType::ct_TCPIP
                                     : TCommunicationType::ct_RS232);

    // Serial settings are read and applied only when the device has a serial connector. A text
    // such as "COM 1" is turned into a port number by calculate_FromText.
    if (TRS232Connector *serial = device->RS232()) {
        serial->setPort(TComPortsUsage::calculate_FromText(
            ini.ReadString(kProgram, QStringLiteral("COMPort"), QStringLiteral("COM 1"))));
        serial->setBaudRate(qint32(ini.ReadInteger(kProgram, QStringLiteral("BaudRate"), 115200)));
    }
    if (TTCPIPConnector *tcp = device->TCPIP()) {
        const qint64 port = ini.ReadInteger(kProgram, QStringLiteral("Port"), 3999);
        // A port outside 0 to 65535 ends the read, leaving the address, folders and event settings
        // as they were.
        if (port < 0 || port > 0xFFFF)
            return -1;
        tcp->setPort(quint16(port));
        tcp->setAddress(ini.ReadString(kProgram, QStringLiteral("IPAddress"), QStringLiteral("192.168.0.1")));
    }

    fFolders.setLoadFrom(ini.ReadString(kProgram, QStringLiteral("defaultLoadFolder"), QStringLiteral("./NewLogo")));
    fFolders.setSaveTo(ini.ReadString(kProgram, QStringLiteral("defaultSaveFolder"), QStringLiteral("./DeviceLogo")));
    fEventsSettings.setActiveSniffer(ini.ReadBool(kProgram, QStringLiteral("EventsSettings.ActiveSniffer"), true));
    fEventsSettings.setActivePorgress(ini.ReadBool(kProgram, QStringLiteral("EventsSettings.ActivePorgress"), true));
    fEventsSettings.setActiveProcessMessages(
        ini.ReadBool(kProgram, QStringLiteral("EventsSettings.ActiveProcessMessages"), true));
    fEventsSettings.setPorgressStep(
        qint32(ini.ReadInteger(kProgram, QStringLiteral("EventsSettings.PorgressStep"), 100)));
    return 0;
}

int TLoaderLogo::writeSettings(const QString &fileName)
{
    // The file is the tool's own: a link planted there that leads out of the
    // settings folder is not written through.
    if (qn::files::resolveTarget(fileName, qn::files::TTarget::OwnFolder).isEmpty())
        return -1;
    TIniFile ini(fileName);
    TFiscalDevice *device = fFiscalDevice.data();
    TDeviceDependent *dd = device->dd();
    if (!dd)
        return -1;
    // Any value the file holds for ProtocolType is discarded; it is overwritten just below.
    ini.ReadInteger(kDevice, QStringLiteral("ProtocolType"), 1); // read as the file's first key; not used

    // The protocol is written from the low level's current format, not from fProtocolType, so a
    // file that held 3 is saved as 2.
    ini.WriteInteger(kDevice, QStringLiteral("ProtocolType"),
                     dd->LowLevel().ProtocolType() == TPacketFormat::protocol_Type2 ? 2 : 1);
    ini.WriteInteger(kDevice, QStringLiteral("CodePage"), dd->CodePage());
    ini.WriteInteger(kDevice, QStringLiteral("UploadCommand"), fUploadCommand);
    ini.WriteInteger(kDevice, QStringLiteral("DownloadCommand"), fDownloadCommand);
    ini.WriteString(kDevice, QStringLiteral("SendDelimiter"), delimiterToText(fDelimiters.Send()));
    ini.WriteString(kDevice, QStringLiteral("RecieveDelimiter"), delimiterToText(fDelimiters.Recieve()));
    ini.WriteString(kDevice, QStringLiteral("ErrorStyle"),
                    device->ErrorStyle() == TErrorStyle::pfStyle ? QStringLiteral("pfStyle")
                                                                 : QStringLiteral("errorCode"));

    ini.WriteString(kProgram, QStringLiteral("CommunicationType"),
                    device->CommunicationType() == TCommunicationType::ct_TCPIP ? QStringLiteral("TCPIP")
                                                                                : QStringLiteral("RS232"));
    TRS232Connector *serial = device->RS232();
    TTCPIPConnector *tcp = device->TCPIP();
    // Without a serial or TCP/IP connector the defaults that readSettings uses are written in
    // their place.
    ini.WriteString(kProgram, QStringLiteral("COMPort"),
                    QStringLiteral("COM ") + QString::number(serial ? serial->port() : 1));
    ini.WriteString(kProgram, QStringLiteral("BaudRate"), QString::number(serial ? serial->baudRate() : 115200));
    ini.WriteInteger(kProgram, QStringLiteral("Port"), tcp ? tcp->port() : 3999);
    ini.WriteString(kProgram, QStringLiteral("IPAddress"), tcp ? tcp->Address() : QStringLiteral("192.168.0.1"));
    ini.WriteString(kProgram, QStringLiteral("defaultLoadFolder"), fFolders.LoadFrom());
    ini.WriteString(kProgram, QStringLiteral("defaultSaveFolder"), fFolders.SaveTo());
    ini.WriteBool(kProgram, QStringLiteral("EventsSettings.ActiveSniffer"), fEventsSettings.ActiveSniffer());
    ini.WriteBool(kProgram, QStringLiteral("EventsSettings.ActivePorgress"), fEventsSettings.ActivePorgress());
    ini.WriteBool(kProgram, QStringLiteral("EventsSettings.ActiveProcessMessages"),
                  fEventsSettings.ActiveProcessMessages());
    ini.WriteInteger(kProgram, QStringLiteral("EventsSettings.PorgressStep"), fEventsSettings.PorgressStep());
    // The outcome depends on UpdateFile: false gives -1, even though every key was set.
    return ini.UpdateFile() ? 0 : -1;
}

int TLoaderLogo::init_FiscalDevice()
{
    if (!components())
        return -16;
    // The settings are loaded first; any failure is returned before the sniffers are touched.
    const int loaded = settings_Load_FromFile();
    if (loaded != 0)
        return loaded;
    try {
        // The casts give the initializer list a single element type. A connector or sniffer that
        // is missing is skipped.
        for (TFDConnector *connector : {static_cast<TFDConnector *>(fFiscalDevice->RS232()),
                                        static_cast<TFDConnector *>(fFiscalDevice->TCPIP())}) {
            TSniffer *sniffer = connector ? connector->Sniffer() : nullptr;
            if (!sniffer)
                continue;
            // Each sniffer is left inactive, with no header calculation in either direction and no
            // saving to file.
            sniffer->setActive(false);
            sniffer->setCalc_Header_ToDevice(false);
            sniffer->setCalc_Header_FromDevice(false);
            sniffer->setSaveToFile_isOn(false);
        }
        return 0;
    } catch (...) {
        return -1;
    }
}
