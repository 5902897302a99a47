/*
 * Implements the per-model description. TLowLevel forwards every call to a status table reached
 * through fStatusBytes and refreshes that object's mirror after changes that alter the table's
 * shape or states. TI90 fills its 18 identification texts by sending command 90 twice through its
 * owner, a TFiscalDevice, and reads the answer fields from the device's lists. TDeviceDependent
 * owns these parts together with the command descriptions and the parameter registry, and copies
 * them all in Assign.
 */
#include "fd/TDeviceDependent.h"

#include "errors/TErrContainer.h"
#include "fd/TFiscalDevice.h"
#include "fd/commands/TCommandsItem.h"
#include "fd/model/TPCR.h"
#include "misc/TFDMisc.h"

// ---------------------------------------------------------------- TSalesLimitations

void TSalesLimitations::Assign(const TSalesLimitations &s)
{
    fMaxSaleRowsCountForSale = s.fMaxSaleRowsCountForSale;
    fMaxRowsForSale = s.fMaxRowsForSale;
    fMaxNumberOfSalesPerZReport = s.fMaxNumberOfSalesPerZReport;
}

// ---------------------------------------------------------------- TLowLevel

TLowLevel::TLowLevel(QObject *owner) : fStatusBytes(owner)
{
    // Builds the mirror from the freshly made table, so the two agree before any setter runs.
    fStatusBytes.refreshMirror();
}

void TLowLevel::setProtocolType(TPacketFormat v)
{
    table().set_StatusPacketFormat(v);
    // A new packet format can change how many status bytes there are, so the whole mirror is
    // rebuilt rather than patched bit by bit.
    fStatusBytes.refreshMirror();
}

bool TLowLevel::set_sBytesState(int byteIndex, int bitIndex, bool toValue)
{
    const bool ok = table().set_State(byteIndex, bitIndex, toValue);
    fStatusBytes.mirrorState(byteIndex, bitIndex, toValue);
    return ok;
}

bool TLowLevel::set_sBytesCheckingForAll(int byteIndex, int bitIndex, bool toValue)
{
    static constexpr TErrorChecking kColumns[] = {TErrorChecking::ccProduction, TErrorChecking::ccDevelopmentAndTest,
                                                  TErrorChecking::ccService, TErrorChecking::ccEndUser};
    try {
        bool all = true;
        for (TErrorChecking c : kColumns)
            all = table().set_CheckingFor(byteIndex, bitIndex, toValue, c) && all;
        return all;
    } catch (...) {
        return false;
    }
}

void TLowLevel::init_Statuses()
{
    table().init_Statuses();
    fStatusBytes.refreshMirror();
}

void TLowLevel::Assign(const TLowLevel &source)
{
    if (&source == this)
        return;
    // The mirror refresh inside setProtocolType runs after the status values have been copied.
    setStatusBytes(source.statusBytes());
    setProtocolType(source.ProtocolType());
    setErrorCheckType(source.errorCheckType());
}

// ---------------------------------------------------------------- TI90

const TI90::Field TI90::kFields[18] = {
    {"shDTP", &TI90::fDTP},
    {"shCCC", &TI90::fCCC},
    {"shNNNNNN", &TI90::fNNNNNN},
    {"shDD", &TI90::fDD},
    {"shOMV", &TI90::fOMV},
    {"shOBV", &TI90::fOBV},
    {"shIBV", &TI90::fIBV},
    {"shSN", &TI90::fSN},
    {"shHV", &TI90::fHV},
    {"shBLV", &TI90::fBLV},
    {"DeviceName", &TI90::fDeviceName},
    {"FirmwareRevision", &TI90::fFirmwareRevision},
    {"FirmwareDate", &TI90::fFirmwareDate},
    {"FirmwareTime", &TI90::fFirmwareTime},
    {"CheckSum", &TI90::fCheckSum},
    {"SoftwareSwitches", &TI90::fSoftwareSwitches},
    {"SerialNumber", &TI90::fSerialNumber},
    {"FiscalMemoryNumber", &TI90::fFiscalMemoryNumber},
};

void TI90::Assign(const TI90 &source)
{
    // Only the two settings are copied; the texts read from a register stay as they were.
    fgetAfterConnect = source.fgetAfterConnect;
    fSpecialParam = source.fSpecialParam;
}

void TI90::clearTexts()
{
    // Walks the member-pointer table, so all 18 texts are emptied, whichever query later fills
    // them.
    for (const Field &f : kFields)
        (this->*f.member).clear();
}

namespace {

QString standardDelimiter(TPacketFormat f)
{
    // Type1 answers are comma-separated, Type2 answers tab-separated.
    return f == TPacketFormat::protocol_Type1 ? QStringLiteral(",") : QStringLiteral("\t");
}

void resetLists(TFiscalDevice &device)
{
    // Clears the previous answer's fields and leaves exactly one delimiter, so each query parses
    // its own answer only.
    device.answerFieldsList().clear();
    device.delimitersList().clear();
    device.delimitersList().append(standardDelimiter(device.dd()->LowLevel().ProtocolType()));
}

QString expandSpecialSymbols(TFiscalDevice &device, const QString &text)
{
    TFDMisc *misc = device.Misc();
    // Without a Misc helper the text is sent unchanged.
    return misc ? misc->prepare_InputForSpecialSymbols(text) : text;
}

} // namespace

// A format-2 answer whose result field is not 0 (a refusal, or a field that is
// no number at all) identifies nothing.
static bool refused(TFiscalDevice &device, bool wide)
{
    // Returns false when there is no error container and for every Type1 answer.
    return wide && device.errContainer() && device.errContainer()->LastErrorCode() != 0;
}

bool TI90::queryA(TFiscalDevice &device)
{
    const bool wide = device.dd()->LowLevel().ProtocolType() == TPacketFormat::protocol_Type2;
    resetLists(device);
    QString input = fSpecialParam;
    // Type2 requests end with the tab marker, passed through the special-symbol expansion like the
    // rest of the input.
    if (wide)
        input += QStringLiteral("[\\t]");
    QString output;
    if (!device.customCommand(90, expandSpecialSymbols(device, input), output) || refused(device, wide))
        return false;
    const QStringList &fields = device.answerFieldsList();
    if (fields.isEmpty())
        return false;
    QString *targets[] = {&fDTP, &fCCC, &fNNNNNN, &fDD, &fOMV, &fOBV, &fIBV, &fSN, &fHV, &fBLV};
    // A Type2 answer starts with a result field, so the data begins at index 1. With 11 fields,
    // fields 1..10 are stored and the call returns true; with 8 fields, seven texts are stored and
    // it returns false.
    const int first = wide ? 1 : 0;
    for (int i = 0; i < 10; ++i)
        if (first + i < fields.size())
            *targets[i] = fields.at(first + i);
    return fields.size() >= first + 10;
}

bool TI90::queryB(TFiscalDevice &device)
{
    const bool wide = device.dd()->LowLevel().ProtocolType() == TPacketFormat::protocol_Type2;
    resetLists(device);
    const QString input = wide ? expandSpecialSymbols(device, QStringLiteral("[\\t]")) : QString();
    QString output;
    if (!device.customCommand(90, input, output) || refused(device, wide))
        return false;
    const QStringList &fields = device.answerFieldsList();
    if (fields.isEmpty())
        return false;
    // A refusal carries only its code: the register was not identified.
    if (wide && device.errContainer() && device.errContainer()->LastErrorCode() != 0)
        return false;
    QString *targets[] = {&fDeviceName, &fFirmwareRevision, &fFirmwareDate, &fFirmwareTime,
                          &fCheckSum,   &fSoftwareSwitches, &fSerialNumber, &fFiscalMemoryNumber};
    if (wide) {
        for (int i = 0; i < 8; ++i)
            if (1 + i < fields.size())
                *targets[i] = fields.at(1 + i);
        // Type2 counts as success even when fewer than eight data fields arrived; missing texts
        // stay empty.
        return true;
    }
    // protocol_Type1: "name,revision date time,checksum,switches,serial,fiscal memory"
    QString rest = output;
    // The cut characters come in answer order: the name ends at a comma, the revision and the date
    // at spaces, and the time, checksum, switches and serial number at commas.
    static constexpr char kCuts[] = {',', ' ', ' ', ',', ',', ',', ','};
    for (int i = 0; i < 7; ++i)
        *targets[i] = TFDMisc::get_Value_Before(rest, QString(QLatin1Char(kCuts[i])), true);
    // Whatever is left of rest after the seven cuts is the fiscal memory number.
    fFiscalMemoryNumber = rest;
    return true;
}

bool TI90::getFromDevice()
{
    auto *device = qobject_cast<TFiscalDevice *>(fOwner);
    if (!device || !device->dd())
        return false;
    clearTexts();
    const bool savedMode = device->ocoecModeOn();
    // The mode is switched off for both queries and restored below; since exceptions are caught,
    // the restore also runs after a throw.
    device->setOcoecModeOn(false);
    bool result = false;
    try {
        if (device->dd()->LowLevel().ProtocolType() == TPacketFormat::protocol_Type1) {
            // For Type1, only queryB's result counts. For Type2, queryB is skipped when queryA
            // fails.
            queryA(*device);
            result = queryB(*device);
        } else {
            result = queryA(*device) && queryB(*device);
        }
    } catch (...) {
        result = false;
    }
    device->setOcoecModeOn(savedMode);
    // Leaves the device with the standard delimiter for the current format, whatever the queries
    // left behind.
    device->delimitersList().clear();
    device->delimitersList().append(standardDelimiter(device->dd()->LowLevel().ProtocolType()));
    return result;
}

// ---------------------------------------------------------------- TDeviceDependent

TDeviceDependent::TDeviceDependent(QObject *owner)
    : QObject(owner), fLowLevel(owner), fPCRs(std::make_unique<TPCR>(owner)), fI90(owner)
{
    fCustomCommands = new TCustomCommands(owner);
}

TDeviceDependent::~TDeviceDependent()
{
    // The command descriptions are created with new in the constructor and released here.
    delete fCustomCommands;
}

void TDeviceDependent::setPcrs(const TPCR &v)
{
    fPCRs->Assign(v);
}

void TDeviceDependent::setCountry(TSCountries v)
{
    fCountry = v;
    switch (v) {
    case TSCountries::Unknown:
        // Only Georgia changes the custom code page settings; Unknown and Bulgaria leave them as
        // they were.
        fCodePage = 1252;
        break;
    case TSCountries::Bulgaria:
        fCodePage = 1251;
        break;
    case TSCountries::Georgia:
        fCodePage = 1251;
        fCustomCodePage = true;
        fCCPCode = 16;
        break;
    default:
        break;
    }
}

void TDeviceDependent::Assign(const TDeviceDependent &source)
{
    if (&source == this)
        return;
    fPCRs->Assign(*source.fPCRs);
    fCustomCommands->Assign(*source.fCustomCommands);
    fTransportSupport.Assign(source.fTransportSupport);
    fSalesLimitations.Assign(source.fSalesLimitations);
    fLowLevel.Assign(source.fLowLevel);
    fI90.Assign(source.fI90);
    fCodePage = source.fCodePage;
    fCustomCodePage = source.fCustomCodePage;
    fCCPCode = source.fCCPCode;
    fDeviceType = source.fDeviceType;
    // Goes last because setCountry can override the code page copied above. A Georgia source whose
    // code page is 1252 ends up with 1251 and custom code 16.
    setCountry(source.fCountry);
}
