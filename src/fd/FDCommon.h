// Enumerations shared by the device component, its description and the model.
#pragma once

#include <QtGlobal>

// Which connector the device component talks through. Only the first two are served.
enum class TCommunicationType : quint8 { ct_RS232, ct_TCPIP, ct_Bluetooth, ct_Linea_RS, ct_Unknown };

// How callers read the result of an answer: a numeric code or the letters "P"/"F".
enum class TErrorStyle : quint8 { errorCode, pfStyle };

// Packet layout of the register (one-byte or nibble-encoded length and command fields).
enum class TPacketFormat : quint8 { protocol_Type1, protocol_Type2 };

// Width of the command and length fields.
enum class TTargetSize : quint8 { tsByte, tsWord };

// Which error column of the status table is in force.
enum class TErrorChecking : quint8 { ccProduction, ccDevelopmentAndTest, ccService, ccEndUser };

// Status description file formats; only INI is implemented.
enum class TStatusFileFormats : quint8 { sft_INI, sft_XML, sft_JSN };

enum class TFiscalDeviceType : quint8 { FiscalPrinter, ElectronicCashRegister };

enum class TSCountries : quint8 {
    Unknown,
    Bulgaria,
    Georgia,
    Moldova,
    Romania,
    Austria,
    Kosovo,
    Ethiopia,
    Malawi,
    Kenya,
    Russia,
    Kazakhstan,
    Belarus,
    FederationBosniaAndHerzegovina,
    Poland,
    Albania,
    Serbia
};

// Control bytes of the wire protocol.
namespace fdwire {
constexpr quint8 SOH = 0x01;
constexpr quint8 ETX = 0x03;
constexpr quint8 EOT = 0x04;
constexpr quint8 ENQ = 0x05;
constexpr quint8 NAK = 0x15;
constexpr quint8 SYN = 0x16;
} // namespace fdwire
