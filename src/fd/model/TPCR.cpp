/*
 * Fills and copies registry items. set_PCRValues stores a full record and derives the integer code
 * from the text. Assign copies one item's values into another but leaves its collection and owner
 * alone.
 */
#include "fd/model/TPCR.h"

int TPCRItem::codeToInt(const QString &codeText)
{
    bool ok = false;
    // The text is trimmed and read in base 10, so " 000001234 " gives 1234. "12a", or a value
    // beyond the int range, gives -1. A nine-digit code always fits in an int.
    const int v = codeText.trimmed().toInt(&ok, 10);
    return ok ? v : -1;
}

bool TPCRItem::set_PCRValues(const QString &t_StrCode, const QString &t_Name, TVelmar_ItIsType t_ItIs,
                             TMayUseAfter t_MayUseAfter, TRWType t_ReadWriteType, TPacValueType t_ValueType,
                             const QString &t_Value, int t_SourceIndex_1, int t_SourceIndex_2, const QString &t_Version)
{
    fStrCode = t_StrCode;
    // The integer is derived here rather than passed in, so text and integer agree after this
    // call; setCodeTxt alone leaves CodeInt unchanged.
    fIntCode = codeToInt(t_StrCode);
    fName = t_Name;
    fItIs = t_ItIs;
    fMayUseAfter = t_MayUseAfter;
    fRWType = t_ReadWriteType;
    fValueType = t_ValueType;
    fValue = t_Value;
    fSourceIndex_1 = t_SourceIndex_1;
    fSourceIndex_2 = t_SourceIndex_2;
    fVersion = t_Version;
    return true;
}

void TPCRItem::Assign(const TPCRItem &source)
{
    if (&source == this)
        return;
    fName = source.fName;
    fItIs = source.fItIs;
    fRWType = source.fRWType;
    fMayUseAfter = source.fMayUseAfter;
    fValueType = source.fValueType;
    fValue = source.fValue;
    fValueForTrue = source.fValueForTrue;
    fStrCode = source.fStrCode;
    fIntCode = source.fIntCode;
    fVersion = source.fVersion;
    fSourceIndex_1 = source.fSourceIndex_1;
    fSourceIndex_2 = source.fSourceIndex_2;
}
