// The status-byte table of a register model: per byte and bit whether the bit
// is used, its last state, three description slots and one error flag per
// error-checking level; plus the packet format with the field sizes that
// follow from it. TStatusBytes / TStatusByte / TStatusBit are its published,
// read-only mirror.
#pragma once

#include "errors/TErrContainer.h"
#include "fd/FDCommon.h"

#include <QString>

#include <array>
#include <memory>

// One status bit.
struct TBitStauts {
    bool currentState = false;
    bool inUse = true;
    bool itIsError_ForProduction = false;
    bool itIsError_ForDevelopmentAndTest = false;
    bool itIsError_ForService = false;
    bool itIsError_ForEndUser = false;
    QString description_00;
    QString description_01;
    QString description_02;
};

// 8 bytes x 8 bits, bit 0 the least significant.
using TStatuses = std::array<std::array<TBitStauts, 8>, 8>;

class TFPStatuses {
public:
    TFPStatuses();

    // Every bit: state false, in use, no error flag, descriptions "Status bit[b,i]".
    void init_Statuses();
    // protocol_Type2: 8 status bytes and word-sized fields; protocol_Type1: 6 and byte-sized.
    bool set_StatusPacketFormat(TPacketFormat targetPacketFormat);

    // Bytes 0..5 always, 6 and 7 only for protocol_Type2.
    bool get_ByteInUse(int byteIndex) const;
    bool get_State(int byteIndex, int bitIndex) const { return bit(byteIndex, bitIndex).currentState; }
    bool get_BitInUse(int byteIndex, int bitIndex) const { return bit(byteIndex, bitIndex).inUse; }
    bool get_Checking(int byteIndex, int bitIndex) const;
    bool get_CheckingFor(int byteIndex, int bitIndex, TErrorChecking forCase) const;
    QString get_Description(int byteIndex, int bitIndex) const { return bit(byteIndex, bitIndex).description_01; }
    // 0, 1, 2: that slot; any other index: slot 0.
    QString get_Description(int byteIndex, int bitIndex, int languageIndex) const;

    bool set_State(int byteIndex, int bitIndex, bool toValue);
    bool set_BitInUse(int byteIndex, int bitIndex, bool toValue);
    bool set_CheckingFor(int byteIndex, int bitIndex, bool toValue, TErrorChecking forCase);
    // All three slots.
    bool set_Description(int byteIndex, int bitIndex, const QString &toValue);
    // 1, 2: that slot; any other index: slot 0.
    bool set_Description(int byteIndex, int bitIndex, int languageIndex, const QString &toValue);

    // The INI description file (see the .cpp for its layout). XML and JSON are
    // named formats without an implementation: both return false.
    bool loadFromFile(const QString &targetFileName);
    bool saveToFile(const QString &targetFileName);
    // The file a target name stands for: its file name with the extension ".ini"
    // inside descriptionsFolder.
    QString filePathFor(const QString &targetFileName) const;

    QString descriptionsFolder() const { return fDescriptionsFolder; }
    void setDescriptionsFolder(const QString &value);
    TStatusFileFormats fileFormat() const { return fFileFormat; }
    void setFileFormat(TStatusFileFormats v) { fFileFormat = v; }
    int lastError() const { return fLastError; }
    int statusBytesCount() const { return fStatusByteCount; }
    TPacketFormat packetFormat() const { return fPacketFormat; }
    TTargetSize commandSize() const { return fCommandSize; }
    TTargetSize dataLengthSize() const { return fDataLengthSize; }
    TErrorChecking currentSBytesCase() const { return fCurrentSBytesCase; }
    void setCurrentSBytesCase(TErrorChecking v) { fCurrentSBytesCase = v; }

    const TBitStauts &bit(int byteIndex, int bitIndex) const
    {
        return statusBitSet[size_t(byteIndex)][size_t(bitIndex)];
    }

private:
    TBitStauts &bitRef(int byteIndex, int bitIndex) { return statusBitSet[size_t(byteIndex)][size_t(bitIndex)]; }

    QString fDescriptionsFolder;
    TStatusFileFormats fFileFormat = TStatusFileFormats::sft_INI;
    int fLastError = 0;
    int fStatusByteCount = 6;
    TStatuses statusBitSet;
    TPacketFormat fPacketFormat = TPacketFormat::protocol_Type1;
    TTargetSize fCommandSize = TTargetSize::tsByte;
    TTargetSize fDataLengthSize = TTargetSize::tsByte;
    TErrorChecking fCurrentSBytesCase = TErrorChecking::ccEndUser;
};

// Mirror of one bit (read only; refreshed by TLowLevel).
class TStatusBit {
public:
    QString TextDescription() const { return fTextDescription; }
    bool InUse() const { return fInUse; }
    bool CurrentState() const { return fCurrentState; }
    bool Error_ForProduction() const { return fError_ForProduction; }
    bool Error_ForDevelopmentAndTest() const { return fError_ForDevelopmentAndTest; }
    bool Error_ForService() const { return fError_ForService; }
    bool Error_ForEndUser() const { return fError_ForEndUser; }
    // Accepts a source of its own class and copies nothing.
    void Assign(const TStatusBit &) {}

private:
    friend class TStatusBytes;
    friend class TLowLevel;
    QString fTextDescription;
    bool fError_ForService = false;
    bool fError_ForDevelopmentAndTest = false;
    bool fInUse = false;
    bool fError_ForEndUser = false;
    bool fCurrentState = false;
    bool fError_ForProduction = false;
};

// Mirror of one byte.
class TStatusByte {
public:
    const TStatusBit &Bit(int i) const { return fBits[size_t(i)]; }
    const TStatusBit &Bit_0() const { return fBits[0]; }
    const TStatusBit &Bit_1() const { return fBits[1]; }
    const TStatusBit &Bit_2() const { return fBits[2]; }
    const TStatusBit &Bit_3() const { return fBits[3]; }
    const TStatusBit &Bit_4() const { return fBits[4]; }
    const TStatusBit &Bit_5() const { return fBits[5]; }
    const TStatusBit &Bit_6() const { return fBits[6]; }
    const TStatusBit &Bit_7() const { return fBits[7]; }
    bool InUse() const { return fInUse; }
    quint8 Value() const { return fValue; }
    // Stores the byte's raw value.
    void set_Value(quint8 toValue) { fValue = toValue; }
    void Assign(const TStatusByte &) {}

private:
    friend class TStatusBytes;
    friend class TLowLevel;
    std::array<TStatusBit, 8> fBits;
    bool fInUse = false;
    quint8 fValue = 0;
};

// The table and its published mirror.
class TStatusBytes {
public:
    explicit TStatusBytes(QObject *owner = nullptr);
    TStatusBytes(const TStatusBytes &) = delete;
    TStatusBytes &operator=(const TStatusBytes &) = delete;

    QObject *Owner() const { return fOwner; }
    int ByteCountInUse() const { return fSBytes->statusBytesCount(); }
    int GetByteCountInUse() const { return ByteCountInUse(); }
    TErrorLanguages Language() const { return fLanguage; }
    void setLanguage(TErrorLanguages v) { fLanguage = v; }

    TStatusByte &Byte(int i) { return fBytes[size_t(i)]; }
    const TStatusByte &Byte(int i) const { return fBytes[size_t(i)]; }
    const TStatusByte &Byte_0() const { return fBytes[0]; }
    const TStatusByte &Byte_1() const { return fBytes[1]; }
    const TStatusByte &Byte_2() const { return fBytes[2]; }
    const TStatusByte &Byte_3() const { return fBytes[3]; }
    const TStatusByte &Byte_4() const { return fBytes[4]; }
    const TStatusByte &Byte_5() const { return fBytes[5]; }
    const TStatusByte &Byte_6() const { return fBytes[6]; }
    const TStatusByte &Byte_7() const { return fBytes[7]; }

    TFPStatuses &sBytes() { return *fSBytes; }
    const TFPStatuses &sBytes() const { return *fSBytes; }

    // Copies Language.
    void Assign(const TStatusBytes &source) { fLanguage = source.fLanguage; }

    // Copies the table into the mirror (bits, then each byte's InUse).
    void refreshMirror();
    // Keeps one mirror bit's CurrentState current.
    void mirrorState(int byteIndex, int bitIndex, bool value)
    {
        fBytes[size_t(byteIndex)].fBits[size_t(bitIndex)].fCurrentState = value;
    }

private:
    QObject *fOwner;
    TErrorLanguages fLanguage = TErrorLanguages::English;
    std::unique_ptr<TFPStatuses> fSBytes;
    std::array<TStatusByte, 8> fBytes;
};
