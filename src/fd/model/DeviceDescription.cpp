/*
 * Writes a plain-text description of a fiscal device to a QTextStream in up to four sections:
 * general settings, status bits, parameter codes and OPOS properties, chosen by name.
 * writeDescription takes the device's dependent data and calls one writer per wanted section, with
 * a blank line between sections. Each writer only reads getters. Enum values become text through
 * per-type name tables indexed by the enum's numeric value.
 */
#include "fd/model/DeviceDescription.h"

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "fd/model/TPCR.h"
#include "fd/model/TROPOS.h"
#include "misc/TFDMisc.h"

namespace devicedescription {
namespace {

// The enum's numeric value indexes the table; a value past the end prints "?" plus the number, so
// value 5 against a two-name table prints "?5".
template <typename E, size_t N> QString nameOf(E v, const char *const (&names)[N])
{
    const auto i = static_cast<size_t>(v);
    return i < N ? QString::fromLatin1(names[i]) : QStringLiteral("?%1").arg(i);
}

// Names are looked up by position, so this list has to follow the enumerator order.
QString name(TSCountries v)
{
    static const char *const names[] = {
        "Unknown",  "Bulgaria", "Georgia", "Moldova", "Romania",    "Austria", "Kosovo",
        "Ethiopia", "Malawi",   "Kenya",   "Russia",  "Kazakhstan", "Belarus", "FederationBosniaAndHerzegovina",
        "Poland",   "Albania",  "Serbia"};
    return nameOf(v, names);
}

QString name(TPacketFormat v)
{
    static const char *const names[] = {"protocol_Type1", "protocol_Type2"};
    return nameOf(v, names);
}

QString name(TTargetSize v)
{
    static const char *const names[] = {"tsByte", "tsWord"};
    return nameOf(v, names);
}

QString name(TErrorChecking v)
{
    static const char *const names[] = {"ccProduction", "ccDevelopmentAndTest", "ccService", "ccEndUser"};
    return nameOf(v, names);
}

QString name(TFiscalDeviceType v)
{
    static const char *const names[] = {"FiscalPrinter", "ElectronicCashRegister"};
    return nameOf(v, names);
}

QString name(TCommunicationType v)
{
    static const char *const names[] = {"ct_RS232", "ct_TCPIP", "ct_Bluetooth", "ct_Linea_RS", "ct_Unknown"};
    return nameOf(v, names);
}

QString name(TErrorStyle v)
{
    static const char *const names[] = {"errorCode", "pfStyle"};
    return nameOf(v, names);
}

QString yesNo(bool v)
{
    return v ? QStringLiteral("yes") : QStringLiteral("no");
}

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void writeGeneral(QTextStream &out, const TFiscalDevice &device, const TDeviceDependent &dd)
{
    const TLowLevel &low = dd.LowLevel();
    const TSalesLimitations &sl = dd.SalesLimitations();
    const TSignificantDigitsCount &sd = sl.numberOfSignificantDigits();
    // One "label: value" line per setting, with every label padded to 20 characters so the values
    // line up.
    out << "Model name:         " << device.ModelName() << "\n"
        << "Country:            " << name(dd.Country()) << "\n"
        << "Code page:          " << dd.CodePage() << "\n"
        << "Custom code page:   " << yesNo(dd.CustomCodePage()) << " (code " << dd.CustomCodePageCode() << ")\n"
        << "Device type:        " << name(dd.DeviceType()) << "\n"
        << "Communication:      " << name(device.CommunicationType()) << "\n"
        << "Error style:        " << name(device.ErrorStyle()) << "\n"
        << "Transports:         RS232 " << yesNo(dd.TransportSupport().RS232()) << ", TCP/IP "
        << yesNo(dd.TransportSupport().TCPIP()) << "\n"
        << "Packet format:      " << name(low.ProtocolType()) << " (" << low.statusBytes().ByteCountInUse()
        << " status bytes, command field " << name(low.commandSize()) << ", length field " << name(low.dataLengthSize())
        << ")\n"
        << "Error checking:     " << name(low.errorCheckType()) << "\n"
        << "Sales limits:       " << sl.maxNumberOfRowsPerSale() << " rows per sale, "
        << sl.maxNumberOfSaleRowsPerSale() << " sale rows per sale, " << sl.maxNumberOfSalesPerZReport()
        << " sales per Z report\n"
        << "Significant digits: rowQuantity " << sd.rowQuantity() << ", maxDaySum " << sd.maxDaySum() << ", maxSaleSum "
        << sd.maxSaleSum() << ", maxSinglePrice " << sd.maxSinglePrice() << ", maxRowPrice " << sd.maxRowPrice()
        << ", maxRowPriceWithCorrection " << sd.maxRowPriceWithCorrection() << ", maxInOutSum " << sd.maxInOutSum()
        << ", maxSubtotalSum " << sd.maxSubtotalSum() << ", maxSubtotalWithCorrection "
        << sd.maxSubtotalWithCorrection() << "\n"
        << "Identification:     " << (dd.i90().getAfterConnect() ? "read after connecting" : "not read")
        << ", special parameter " << quoted(dd.i90().specialParam()) << "\n";
}

void writeStatus(QTextStream &out, const TDeviceDependent &dd)
{
    const TLowLevel &low = dd.LowLevel();
    // kLevels and kLetters share positions: column l shows kLetters[l] when the bit is checked at
    // kLevels[l], otherwise '-'. A bit checked only at production and end-user level shows "P--E".
    static constexpr TErrorChecking kLevels[] = {TErrorChecking::ccProduction, TErrorChecking::ccDevelopmentAndTest,
                                                 TErrorChecking::ccService, TErrorChecking::ccEndUser};
    // The literal holds four letters plus its terminator; only indexes 0 to 3 are read.
    static constexpr char kLetters[] = "PDSE";
    const int count = low.statusBytes().ByteCountInUse();
    out << "Status bits (" << count << " bytes; byte.bit, in use, error at levels P/D/S/E, text):\n";
    // Only the bytes in use are listed, each as eight lines from bit 7 down to bit 0, so three
    // status bytes give 24 lines.
    for (int byte = 0; byte < count; ++byte) {
        for (int bit = 7; bit >= 0; --bit) {
            QString flags;
            for (int l = 0; l < 4; ++l)
                flags += low.get_sBytesCheckingFor(byte, bit, kLevels[l]) ? QLatin1Char(kLetters[l]) : QLatin1Char('-');
            // "used  " and "unused" are both six characters wide, which keeps the flag column
            // aligned.
            out << "  " << byte << "." << bit << "  " << (low.get_sBytesBitInUse(byte, bit) ? "used  " : "unused")
                << "  " << flags << "  " << low.get_sBytesDescription(byte, bit) << "\n";
        }
    }
}

void writePcrs(QTextStream &out, const TPCR &pcrs)
{
    out << "Parameter codes (" << pcrs.Count() << "):\n";
    for (int i = 0; i < pcrs.Count(); ++i) {
        const TPCRItem &p = *pcrs.GetItem(i);
        out << "  " << p.CodeTxt() << "  " << p.Name() << "  " << toString(p.ItIs()) << ", " << toString(p.rwType())
            << ", " << toString(p.MayUseAfter()) << ", " << toString(p.ValueType()) << ", value " << quoted(p.Value())
            << ", true " << quoted(p.ValueForTrue()) << ", version " << p.Version() << "\n";
    }
}

// One printer for the three property collections, reading each entry as a TOPItem; quoteValues
// wraps the value in double quotes.
template <class Collection>
void writeProps(QTextStream &out, const char *title, const Collection &c, bool quoteValues = false)
{
    out << "  " << title << " (" << c.Count() << "):\n";
    for (int i = 0; i < c.Count(); ++i) {
        const TOPItem &p = *c.GetItem(i);
        const QString value = quoteValues ? quoted(p.valueText()) : p.valueText();
        out << "    " << p.Name() << " = " << value << "  (" << toString(p.Mutability()) << ", "
            << toString(p.UseAfter()) << ", version " << p.Version() << ", code " << p.dCode() << ")\n";
    }
}

void writeOpos(QTextStream &out, const TROPOS &opos)
{
    const TProps &props = opos.Props();
    // The heading counts all properties; each subsection then prints its own count.
    out << "OPOS properties (" << props.Count() << ", mirror version " << opos.Version() << "):\n";
    writeProps(out, "Boolean", props.bValues());
    writeProps(out, "Integer", props.iValues());
    writeProps(out, "Text", props.sValues(), true);
}

} // namespace

// These are the names that writeDescription's sections filter compares against.
QStringList sectionNames()
{
    return {QStringLiteral("general"), QStringLiteral("status"), QStringLiteral("pcr"), QStringLiteral("opos")};
}

void writeDescription(QTextStream &out, const TFiscalDevice &device, const QStringList &sections)
{
    // Without dependent data nothing is written, not even the flush.
    const TDeviceDependent *dd = device.dd();
    if (!dd)
        return;
    // An empty list selects every section; names must match exactly and unknown names select
    // nothing.
    auto wanted = [&](const char *s) { return sections.isEmpty() || sections.contains(QLatin1String(s)); };
    bool first = true;
    // Writes a blank line before every section except the first one actually written, so skipped
    // sections leave no gap.
    auto separate = [&] {
        if (!first)
            out << "\n";
        first = false;
    };
    if (wanted("general")) {
        separate();
        writeGeneral(out, device, *dd);
    }
    if (wanted("status")) {
        separate();
        writeStatus(out, *dd);
    }
    if (wanted("pcr")) {
        separate();
        writePcrs(out, dd->pcrs());
    }
    // The OPOS section is also skipped when the device has no OPOS object, even if it was asked
    // for.
    if (wanted("opos") && device.OPOS()) {
        separate();
        writeOpos(out, *device.OPOS());
    }
    out.flush();
}

} // namespace devicedescription
