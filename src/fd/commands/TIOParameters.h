// Parameters of a command description: each has a name, a current value, a
// delimiter that separates it from its neighbours in the command's text and
// properties that say which values are valid.
#pragma once

#include "fd/commands/CommandTypes.h"
#include "fd/model/TFDCollection.h"

#include <QObject>
#include <QString>

// One allowed value of a parameter.
class TEnumeratedListItem : public TFDCollectionItem {
public:
    QString Value() const { return fValue; }
    void setValue(const QString &v) { fValue = v; }
    void Assign(const TEnumeratedListItem &source) { fValue = source.fValue; }
    // "Item" + index.
    QString DisplayName() const { return QStringLiteral("Item%1").arg(Index()); }

private:
    QString fValue;
};

class TEnumeratedValues : public TFDCollection<TEnumeratedListItem> {
public:
    explicit TEnumeratedValues(QObject *owner = nullptr) : TFDCollection<TEnumeratedListItem>(owner) {}
    // Whether one of the values equals value exactly (case-sensitive).
    bool contains(const QString &value) const;
};

// An additional delimiter stored with a command description (not read by execution).
class TADItem : public TFDCollectionItem {
public:
    QString Value() const { return fValue; }
    void setValue(const QString &v) { fValue = v; }
    void Assign(const TADItem &source) { fValue = source.fValue; }
    QString DisplayName() const { return QStringLiteral("Item%1").arg(Index()); }

private:
    QString fValue;
};

class TAdditionalDelimiters : public TFDCollection<TADItem> {
public:
    explicit TAdditionalDelimiters(QObject *owner = nullptr) : TFDCollection<TADItem>(owner) {}
};

// What values a parameter accepts.
class TParamAttribute {
public:
    explicit TParamAttribute(QObject *owner = nullptr) : fOwner(owner), fEnumeratedValues(owner) {}
    TParamAttribute(const TParamAttribute &) = delete;
    TParamAttribute &operator=(const TParamAttribute &) = delete;

    QObject *GetOwner() const { return fOwner; }

    TParameterType ValueType() const { return fValueType; }
    void setValueType(TParameterType v) { fValueType = v; }
    TCheckOptions CheckOptions() const { return fCheckOptions; }
    void setCheckOptions(TCheckOptions v) { fCheckOptions = v; }
    TEnumeratedValues &EnumeratedValues() { return fEnumeratedValues; }
    const TEnumeratedValues &EnumeratedValues() const { return fEnumeratedValues; }
    void setEnumeratedValues(const TEnumeratedValues &v) { fEnumeratedValues.Assign(v); }
    TPedalOutputCase PedalData() const { return fPedalData; }
    void setPedalData(TPedalOutputCase v) { fPedalData = v; }
    QString UpperLimitValue() const { return fUpperLimitValue; }
    void setUpperLimitValue(const QString &v) { fUpperLimitValue = v; }
    QString LowLimitValue() const { return fLowLimitValue; }
    void setLowLimitValue(const QString &v) { fLowLimitValue = v; }
    quint16 MaxLengthValue() const { return fMaxLengthValue; }
    void setMaxLengthValue(quint16 v) { fMaxLengthValue = v; }
    quint16 MinLengthValue() const { return fMinLengthValue; }
    void setMinLengthValue(quint16 v) { fMinLengthValue = v; }
    // Stored only.
    bool CanBeGenerated() const { return fCanBeGenerated; }
    void setCanBeGenerated(bool v) { fCanBeGenerated = v; }

    // Copies every property, the allowed values into this object's own list.
    void Assign(const TParamAttribute &source);

private:
    QObject *fOwner;
    TParameterType fValueType = TParameterType::ptString;
    TCheckOptions fCheckOptions;
    TEnumeratedValues fEnumeratedValues;
    TPedalOutputCase fPedalData = TPedalOutputCase::noIndirectPedalData;
    QString fUpperLimitValue;
    QString fLowLimitValue;
    quint16 fMaxLengthValue = 255;
    quint16 fMinLengthValue = 1;
    bool fCanBeGenerated = true;
};

// How a parameter is separated from its neighbours.
class TDelimiterAttribute {
public:
    explicit TDelimiterAttribute(QObject *owner = nullptr) : fOwner(owner) {}
    TDelimiterAttribute(const TDelimiterAttribute &) = delete;
    TDelimiterAttribute &operator=(const TDelimiterAttribute &) = delete;

    QObject *GetOwner() const { return fOwner; }

    // The delimiter character or text, or a symbol name such as "TAB" (converted
    // with the utility component's special-symbol conversion where it is used).
    QString Value() const { return fCustomValue; }
    void setValue(const QString &v) { fCustomValue = v; }
    TDelimiterPositionStyle RelativePosition() const { return fRelativePosition; }
    void setRelativePosition(TDelimiterPositionStyle v) { fRelativePosition = v; }
    TDelimiterType DelimiterType() const { return fDelimiterType; }
    void setDelimiterType(TDelimiterType v) { fDelimiterType = v; }
    qint32 Length() const { return fLength; }
    void setLength(qint32 v) { fLength = v; }
    qint32 Position() const { return fPosition; }
    void setPosition(qint32 v) { fPosition = v; }

    void Assign(const TDelimiterAttribute &source);

private:
    QObject *fOwner;
    QString fCustomValue;
    TDelimiterPositionStyle fRelativePosition = TDelimiterPositionStyle::AfterParameter;
    TDelimiterType fDelimiterType = TDelimiterType::Character;
    qint32 fLength = 1;
    qint32 fPosition = -1;
};

// One input or output parameter.
class TIOItem : public TFDCollectionItem {
public:
    // owner: the device component that owns the collection.
    explicit TIOItem(QObject *owner = nullptr) : fDelimiter(owner), fProperties(owner) {}

    // The value length; stored, not used by the engine.
    qint32 Length() const { return fLength; }
    void setLength(qint32 v) { fLength = v; }
    QString Name() const { return fParamName; }
    void setName(const QString &v) { fParamName = v; }
    QString Value() const { return fParamValue; }
    void setValue(const QString &v) { fParamValue = v; }
    TDelimiterAttribute &Delimiter() { return fDelimiter; }
    const TDelimiterAttribute &Delimiter() const { return fDelimiter; }
    void setDelimiter(const TDelimiterAttribute &v) { fDelimiter.Assign(v); }
    TParamAttribute &Properties() { return fProperties; }
    const TParamAttribute &Properties() const { return fProperties; }
    void setProperties(const TParamAttribute &v) { fProperties.Assign(v); }
    // A literal input value is data (a text the user typed): it goes into the
    // command's input text as it is, without the special-symbol conversion
    // the described parts of the text get.
    bool Literal() const { return fLiteral; }
    void setLiteral(bool v) { fLiteral = v; }

    // Name, Value, Length, Literal, and the delimiter and properties into this item's own objects.
    void Assign(const TIOItem &source);
    // Name; a blank name is first replaced by "Item" + index.
    QString DisplayName() { return displayNameFor(fParamName); }

private:
    qint32 fLength = 0;
    QString fParamName;
    QString fParamValue;
    bool fLiteral = false;
    TDelimiterAttribute fDelimiter;
    TParamAttribute fProperties;
};

// The input or the output parameters of a command description.
class TIOParameters : public TFDCollectionBase {
public:
    explicit TIOParameters(QObject *owner = nullptr) : TFDCollectionBase(owner) {}

    TIOItem *Add() { return static_cast<TIOItem *>(insertItem(Count(), std::make_unique<TIOItem>(Owner()))); }
    // nullptr when index is outside 0..Count().
    TIOItem *Insert(int index) { return static_cast<TIOItem *>(insertItem(index, std::make_unique<TIOItem>(Owner()))); }
    TIOItem *GetItem(int index) const { return static_cast<TIOItem *>(itemAt(index)); }
    TIOItem *operator[](int index) const { return GetItem(index); }
    bool SetItem(int index, const TIOItem &value);
    // Replaces the whole content by copies of source's items.
    void Assign(const TIOParameters &source);

    // The first item whose Name equals ValueName exactly, nullptr when none does.
    TIOItem *find(const QString &ValueName) const;
};
