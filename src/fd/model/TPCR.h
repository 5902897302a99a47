// Parameter code registry: named parameters a register model declares, each with
// a nine-digit code (kept as text and as integer), kind, access and value.
#pragma once

#include "fd/model/ModelTypes.h"
#include "fd/model/TFDCollection.h"

#include <QString>

class TPCRItem : public TFDCollectionItem {
public:
    TPCRItem() = default;

    QString Name() const { return fName; }
    void setName(const QString &v) { fName = v; }
    TVelmar_ItIsType ItIs() const { return fItIs; }
    void setItIs(TVelmar_ItIsType v) { fItIs = v; }
    TRWType rwType() const { return fRWType; }
    void setRwType(TRWType v) { fRWType = v; }
    TMayUseAfter MayUseAfter() const { return fMayUseAfter; }
    void setMayUseAfter(TMayUseAfter v) { fMayUseAfter = v; }
    TPacValueType ValueType() const { return fValueType; }
    void setValueType(TPacValueType v) { fValueType = v; }
    QString Value() const { return fValue; }
    void setValue(const QString &v) { fValue = v; }
    QString ValueForTrue() const { return fValueForTrue; }
    void setValueForTrue(const QString &v) { fValueForTrue = v; }
    QString CodeTxt() const { return fStrCode; }
    void setCodeTxt(const QString &v) { fStrCode = v; }
    int CodeInt() const { return fIntCode; }
    void setCodeInt(int v) { fIntCode = v; }
    QString Version() const { return fVersion; }
    void setVersion(const QString &v) { fVersion = v; }
    int SourceIndex_1() const { return fSourceIndex_1; }
    void setSourceIndex_1(int v) { fSourceIndex_1 = v; }
    int SourceIndex_2() const { return fSourceIndex_2; }
    void setSourceIndex_2(int v) { fSourceIndex_2 = v; }

    // Stores every argument; CodeInt becomes the integer value of t_StrCode, or -1 when
    // it is not an integer. ValueForTrue is left as it is.
    bool set_PCRValues(const QString &t_StrCode, const QString &t_Name, TVelmar_ItIsType t_ItIs,
                       TMayUseAfter t_MayUseAfter, TRWType t_ReadWriteType, TPacValueType t_ValueType,
                       const QString &t_Value, int t_SourceIndex_1, int t_SourceIndex_2, const QString &t_Version);

    // Copies the twelve published values.
    void Assign(const TPCRItem &source);

    // The name; a blank name is first replaced by "Item" + index.
    QString DisplayName() { return displayNameFor(fName); }

    // The integer a code text stands for, -1 when it is not a (32-bit) integer.
    static int codeToInt(const QString &codeText);

private:
    QString fVersion = QStringLiteral("1.0.0");
    QString fName;
    int fSourceIndex_2 = -1;
    int fSourceIndex_1 = -1;
    TRWType fRWType = TRWType::rwt_ReadOnly;
    TPacValueType fValueType = TPacValueType::pvt_String;
    QString fStrCode;
    int fIntCode = -1;
    QString fValue;
    TMayUseAfter fMayUseAfter = TMayUseAfter::mua_OpenClaimEnable;
    TVelmar_ItIsType fItIs = TVelmar_ItIsType::st_Constant;
    QString fValueForTrue = QStringLiteral("1");
};

// The registry; its owner is the device component.
class TPCR : public TFDCollection<TPCRItem> {
public:
    explicit TPCR(QObject *owner = nullptr) : TFDCollection<TPCRItem>(owner) {}
};
