/*
 * Builds and copies the OPOS property mirror. addProperty sorts each incoming text value into the
 * integer, Boolean or string collection. The item classes copy their common fields through
 * assignBase and take the value only from an item of their own class. TProps and TROPOS copy
 * collection by collection.
 */
#include "fd/model/TROPOS.h"

bool TOPItem::set_Item(int tDCode, const QString &tName, const QString &tVersion, TMayUseAfter tUseAfter,
                       TRWType tMutability)
{
    fDCode = tDCode;
    fName = tName;
    fVersion = tVersion;
    fUseAfter = tUseAfter;
    fMutability = tMutability;
    return true;
}

void TOPItem::assignBase(const TOPItem &source)
{
    fName = source.fName;
    fUseAfter = source.fUseAfter;
    fMutability = source.fMutability;
    fVersion = source.fVersion;
    fDCode = source.fDCode;
}

void TOPItem::Assign(const TOPItem &source)
{
    if (&source != this)
        assignBase(source);
}

void TIItem::Assign(const TOPItem &source)
{
    if (&source == this)
        return;
    assignBase(source);
    // A source of another class, such as a TSItem copied into a TIItem, supplies only the common
    // fields; this item keeps its own value.
    if (const auto *same = dynamic_cast<const TIItem *>(&source))
        fValue = same->fValue;
}

void TBItem::Assign(const TOPItem &source)
{
    if (&source == this)
        return;
    assignBase(source);
    if (const auto *same = dynamic_cast<const TBItem *>(&source))
        fValue = same->fValue;
}

void TSItem::Assign(const TOPItem &source)
{
    if (&source == this)
        return;
    assignBase(source);
    if (const auto *same = dynamic_cast<const TSItem *>(&source))
        fValue = same->fValue;
}

// All three collections get the same owner, so every property item added reports it as Owner().
TProps::TProps(QObject *owner) : fOwner(owner), fIValues(owner), fSValues(owner), fBValues(owner) {}

void TProps::Assign(const TProps &source)
{
    if (&source == this)
        return;
    fIValues.Assign(source.fIValues);
    fSValues.Assign(source.fSValues);
    fBValues.Assign(source.fBValues);
}

void TProps::Clear()
{
    fIValues.Clear();
    fBValues.Clear();
    fSValues.Clear();
}

namespace {
template <class Collection, typename Value>
bool addTo(Collection &c, int tDCode, const QString &tName, const QString &tVersion, TMayUseAfter tUseAfter,
           TRWType tMutability, Value value)
{
    auto *item = c.Add();
    if (!item)
        return false;
    // Add appends with Count() as the index, which is always in range; both setters return true,
    // so the result follows Add.
    return item->set_Item(tDCode, tName, tVersion, tUseAfter, tMutability) && item->set_ItemValue(value);
}
} // namespace

bool TProps::addProperty(int tDCode, const QString &tName, const QString &tValue, const QString &tVersion,
                         TMayUseAfter tUseAfter, TRWType tMutability)
{
    bool isInt = false;
    // The integer test comes first, so "1" and "0" land in iValues, not bValues. "TRUE" and
    // "false" land in bValues. Text such as "1.5" goes to sValues.
    const int i = tValue.toInt(&isInt, 10);
    if (isInt)
        return addTo(fIValues, tDCode, tName, tVersion, tUseAfter, tMutability, i);
    if (tValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return addTo(fBValues, tDCode, tName, tVersion, tUseAfter, tMutability, true);
    if (tValue.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return addTo(fBValues, tDCode, tName, tVersion, tUseAfter, tMutability, false);
    return addTo(fSValues, tDCode, tName, tVersion, tUseAfter, tMutability, tValue);
}

// fProps receives this object, so every property item names this TROPOS as its owner.
TROPOS::TROPOS(QObject *owner) : QObject(owner), fProps(this) {}

TROPOS::~TROPOS() = default;

void TROPOS::Assign(const TROPOS &source)
{
    if (&source == this)
        return;
    fProps.Assign(source.fProps);
    fVersion = source.fVersion;
}
