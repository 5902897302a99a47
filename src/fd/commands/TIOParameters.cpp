/*
 * Implements lookups and copies for command parameter collections. contains and find scan the list
 * in order and stop at the first exact match. The Assign methods copy field by field;
 * TIOItem::Assign hands the delimiter and properties to their own Assign, so each item keeps its
 * own nested objects. TIOParameters::Assign rebuilds the list by clearing it and appending a copy
 * of each source item, while SetItem overwrites one existing item in place.
 */
#include "fd/commands/TIOParameters.h"

bool TEnumeratedValues::contains(const QString &value) const
{
    // Linear scan in index order that stops at the first exact match.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Value() == value)
            return true;
    return false;
}

void TParamAttribute::Assign(const TParamAttribute &source)
{
    if (&source == this)
        return;
    fValueType = source.fValueType;
    fCheckOptions = source.fCheckOptions;
    fEnumeratedValues.Assign(source.fEnumeratedValues);
    fPedalData = source.fPedalData;
    fUpperLimitValue = source.fUpperLimitValue;
    fLowLimitValue = source.fLowLimitValue;
    fMaxLengthValue = source.fMaxLengthValue;
    fMinLengthValue = source.fMinLengthValue;
    fCanBeGenerated = source.fCanBeGenerated;
}

void TDelimiterAttribute::Assign(const TDelimiterAttribute &source)
{
    fCustomValue = source.fCustomValue;
    fRelativePosition = source.fRelativePosition;
    fDelimiterType = source.fDelimiterType;
    fLength = source.fLength;
    fPosition = source.fPosition;
}

void TIOItem::Assign(const TIOItem &source)
{
    if (&source == this)
        return;
    fParamName = source.fParamName;
    fParamValue = source.fParamValue;
    fLength = source.fLength;
    fLiteral = source.fLiteral;
    fDelimiter.Assign(source.fDelimiter);
    fProperties.Assign(source.fProperties);
}

bool TIOParameters::SetItem(int index, const TIOItem &value)
{
    // When GetItem yields no item for index, nothing is changed and false is returned.
    TIOItem *item = GetItem(index);
    if (!item)
        return false;
    item->Assign(value);
    return true;
}

void TIOParameters::Assign(const TIOParameters &source)
{
    // The early return matters here: Clear() on a self-assignment would empty the source before
    // any item was copied.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add()->Assign(*source.GetItem(i));
}

TIOItem *TIOParameters::find(const QString &ValueName) const
{
    // With duplicate names the item with the lowest index is returned.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Name() == ValueName)
            return GetItem(i);
    return nullptr;
}
