// Mirror of the properties a fiscal printer exposes under the OPOS Fiscal Printer
// category: name, introducing release, access, usable-after state and a value,
// kept in three collections by value type.
#pragma once

#include "fd/model/ModelTypes.h"
#include "fd/model/TFDCollection.h"

#include <QObject>
#include <QString>

// Common part of the three property item classes.
class TOPItem : public TFDCollectionItem {
public:
    QString Name() const { return fName; }
    void setName(const QString &v) { fName = v; }
    TMayUseAfter UseAfter() const { return fUseAfter; }
    void setUseAfter(TMayUseAfter v) { fUseAfter = v; }
    TRWType Mutability() const { return fMutability; }
    void setMutability(TRWType v) { fMutability = v; }
    QString Version() const { return fVersion; }
    void setVersion(const QString &v) { fVersion = v; }
    int dCode() const { return fDCode; }
    void setDCode(int v) { fDCode = v; }

    bool set_Item(int tDCode, const QString &tName, const QString &tVersion, TMayUseAfter tUseAfter,
                  TRWType tMutability);

    // Copies the five common values; the item classes also copy the value from an item of their own class.
    virtual void Assign(const TOPItem &source);

    // The name; a blank name is first replaced by "Item" + index.
    QString DisplayName() { return displayNameFor(fName); }

    // The value as text, for listings.
    virtual QString valueText() const = 0;

protected:
    TOPItem() = default;
    void assignBase(const TOPItem &source);

    QString fName;
    TMayUseAfter fUseAfter = TMayUseAfter::mua_OpenClaimEnable;
    TRWType fMutability = TRWType::rwt_ReadOnly;
    QString fVersion = QStringLiteral("1.0");
    int fDCode = -1;
};

class TIItem : public TOPItem {
public:
    TIItem() { fVersion.clear(); }
    int Value() const { return fValue; }
    void setValue(int v) { fValue = v; }
    bool set_ItemValue(int tValue)
    {
        fValue = tValue;
        return true;
    }
    void Assign(const TOPItem &source) override;
    QString valueText() const override { return QString::number(fValue); }

private:
    int fValue = -1;
};

class TBItem : public TOPItem {
public:
    TBItem() = default;
    bool Value() const { return fValue; }
    void setValue(bool v) { fValue = v; }
    bool set_ItemValue(bool tValue)
    {
        fValue = tValue;
        return true;
    }
    void Assign(const TOPItem &source) override;
    QString valueText() const override { return fValue ? QStringLiteral("True") : QStringLiteral("False"); }

private:
    bool fValue = false;
};

class TSItem : public TOPItem {
public:
    TSItem() = default;
    QString Value() const { return fValue; }
    void setValue(const QString &v) { fValue = v; }
    bool set_ItemValue(const QString &tValue)
    {
        fValue = tValue;
        return true;
    }
    void Assign(const TOPItem &source) override;
    QString valueText() const override { return fValue; }

private:
    QString fValue;
};

class TIPC : public TFDCollection<TIItem> {
public:
    using TFDCollection<TIItem>::TFDCollection;
};
class TBPC : public TFDCollection<TBItem> {
public:
    using TFDCollection<TBItem>::TFDCollection;
};
class TSPC : public TFDCollection<TSItem> {
public:
    using TFDCollection<TSItem>::TFDCollection;
};

// The three collections; owned by a TROPOS, whose items name it as their owner.
class TProps {
public:
    explicit TProps(QObject *owner = nullptr);
    TProps(const TProps &) = delete;
    TProps &operator=(const TProps &) = delete;

    QObject *Owner() const { return fOwner; }

    TIPC &iValues() { return fIValues; }
    const TIPC &iValues() const { return fIValues; }
    void setIValues(const TIPC &v) { fIValues.Assign(v); }
    TSPC &sValues() { return fSValues; }
    const TSPC &sValues() const { return fSValues; }
    void setSValues(const TSPC &v) { fSValues.Assign(v); }
    TBPC &bValues() { return fBValues; }
    const TBPC &bValues() const { return fBValues; }
    void setBValues(const TBPC &v) { fBValues.Assign(v); }

    void Assign(const TProps &source);

    // Adds one property. A value that reads as an integer goes to iValues, else one that reads
    // as a Boolean ("True"/"False" in any letter case) to bValues, anything else to sValues.
    bool addProperty(int tDCode, const QString &tName, const QString &tValue, const QString &tVersion,
                     TMayUseAfter tUseAfter, TRWType tMutability);
    // Empties the three collections.
    void Clear();
    int Count() const { return fIValues.Count() + fBValues.Count() + fSValues.Count(); }

private:
    QObject *fOwner;
    TIPC fIValues;
    TSPC fSValues;
    TBPC fBValues;
};

// The device component's OPOS property mirror (published as OPOS).
class TROPOS : public QObject {
    Q_OBJECT
public:
    explicit TROPOS(QObject *owner = nullptr);
    ~TROPOS() override;

    QString Version() const { return fVersion; }
    TProps &Props() { return fProps; }
    const TProps &Props() const { return fProps; }
    void setProps(const TProps &v) { fProps.Assign(v); }

    // Copies Props and Version.
    void Assign(const TROPOS &source);

private:
    QString fVersion = QStringLiteral("1.0.0.0");
    TProps fProps;
};
