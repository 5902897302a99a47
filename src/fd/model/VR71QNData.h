// The VR-71QN's description data: parameter codes, OPOS properties and the status
// bits that count as device errors.
#pragma once

#include "fd/model/ModelTypes.h"

#include <QString>

#include <span>

namespace vr71qn {

// One parameter code. Every entry is a constant, read-only text parameter of version "1.0.0",
// usable after open-claim-enable, with an empty value and both source indexes -1.
struct PcrEntry {
    int code;
    const char *name;
};

// The 132 parameter codes in the order they are added. Code 21003 and the names
// sdn_Sum_InOut and nre_Service_EIK occur twice; the register's list has them so.
std::span<const PcrEntry> pcrEntries();

// The code as nine digits with leading zeros: 10001 -> "000010001".
QString pcrCodeText(int code);

// One OPOS property; value is the text handed to the device component, which files the
// property by the type the text reads as.
struct OposProperty {
    const char *name;
    TRWType mutability;
    TMayUseAfter useAfter;
    const char *version;
    const char *value;
};

// The 122 properties in the order they are added: 78 Booleans, 32 integers, 12 texts.
std::span<const OposProperty> oposProperties();

// The code every property of this model is added with.
constexpr int kOposDCode = 1;

// Error flags of one status bit, one per error-checking level.
struct StatusBitErrorFlags {
    int byteIndex;
    int bitIndex;
    bool production;
    bool developmentAndTest;
    bool service;
    bool endUser;
};

// The status bits that count as device errors (bytes 0, 1, 2 and 4 only).
std::span<const StatusBitErrorFlags> statusBitErrorFlags();

} // namespace vr71qn
