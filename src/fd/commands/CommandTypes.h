// Enumerations of the command descriptions: how an answer is taken apart, what
// type a parameter has, which checks run on it and how it is delimited.
#pragma once

#include <QtGlobal>

#include <initializer_list>

// How the output text of a described command is split into its output parameters.
enum class TParsingCaseType : quint8 { pct_WithoutParsing, pct_StandartDelimiters, pct_BGKLEN_02, pct_BGKLEN_03 };

enum class TParameterType : quint8 { ptInteger, ptString, ptRealForCurrency, ptRealForQuantity, ptRealForExchange };

enum class TCheckParamOption : quint8 {
    Presence,
    ParamType,
    UpperLimit,
    LowLimit,
    MaxLength,
    MinLength,
    EnumeratedList
};

// A set of TCheckParamOption kept in one byte (bit 0 = Presence ... bit 6 = EnumeratedList).
class TCheckOptions {
public:
    constexpr TCheckOptions() = default;
    constexpr TCheckOptions(std::initializer_list<TCheckParamOption> options)
    {
        for (TCheckParamOption o : options)
            fBits = quint8(fBits | bit(o));
    }
    static constexpr TCheckOptions fromByte(quint8 b)
    {
        TCheckOptions s;
        s.fBits = quint8(b & 0x7F);
        return s;
    }
    constexpr quint8 toByte() const { return fBits; }
    constexpr bool has(TCheckParamOption o) const { return (fBits & bit(o)) != 0; }
    constexpr bool isEmpty() const { return fBits == 0; }
    constexpr TCheckOptions &include(TCheckParamOption o)
    {
        fBits = quint8(fBits | bit(o));
        return *this;
    }
    constexpr TCheckOptions &exclude(TCheckParamOption o)
    {
        fBits = quint8(fBits & ~bit(o));
        return *this;
    }
    constexpr bool operator==(const TCheckOptions &) const = default;

private:
    static constexpr quint8 bit(TCheckParamOption o) { return quint8(1u << quint8(o)); }
    quint8 fBits = 0;
};

enum class TDelimiterPositionStyle : quint8 { BeforeParameter, AfterParameter };

enum class TDelimiterType : quint8 { Character, SomeText, Position };

// Output values carried inside another field: the first character of field 0
// and the rest of it.
enum class TPedalOutputCase : quint8 { noIndirectPedalData, pedalDataAsFirstSymbol, pedalDataAsRestData };

// Which list a registered parameter goes to (and its pedal-data mode).
enum class TParamCase : quint8 { inputParam, outputParam, pedalOutput_FirstSymbol, pedalOutput_RestData };
