// Ordered collections of description items (parameter codes, OPOS properties).
// A collection owns its items; every item knows its collection, its index in it
// and the component that owns the collection.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TFDCollectionBase;

class TFDCollectionItem {
public:
    TFDCollectionItem() = default;
    TFDCollectionItem(const TFDCollectionItem &) = delete;
    TFDCollectionItem &operator=(const TFDCollectionItem &) = delete;
    virtual ~TFDCollectionItem() = default;

    TFDCollectionBase *Collection() const { return fCollection; }
    // The collection's owner at the time the item was added; nullptr for a free item.
    QObject *Owner() const { return fOwner; }
    // Position in the collection, -1 for a free item.
    int Index() const;

protected:
    // The name shown for an item: a blank name is first replaced by "Item" + index.
    QString displayNameFor(QString &name) const;

private:
    friend class TFDCollectionBase;
    TFDCollectionBase *fCollection = nullptr;
    QObject *fOwner = nullptr;
};

class TFDCollectionBase {
public:
    explicit TFDCollectionBase(QObject *owner) : fOwner(owner) {}
    TFDCollectionBase(const TFDCollectionBase &) = delete;
    TFDCollectionBase &operator=(const TFDCollectionBase &) = delete;
    virtual ~TFDCollectionBase() = default;

    QObject *Owner() const { return fOwner; }
    int Count() const { return static_cast<int>(fItems.size()); }
    void Clear() { fItems.clear(); }
    // Removes and frees the item at index; false when the index is out of range.
    bool Delete(int index);
    int IndexOf(const TFDCollectionItem *item) const;

protected:
    TFDCollectionItem *insertItem(int index, std::unique_ptr<TFDCollectionItem> item);
    TFDCollectionItem *itemAt(int index) const;

private:
    QObject *fOwner;
    std::vector<std::unique_ptr<TFDCollectionItem>> fItems;
};

// Collection of one item class. Item must be default-constructible and offer Assign(const Item &).
template <class Item> class TFDCollection : public TFDCollectionBase {
public:
    using TFDCollectionBase::TFDCollectionBase;

    // Appends a new item owned by this collection.
    Item *Add() { return static_cast<Item *>(insertItem(Count(), std::make_unique<Item>())); }
    // Inserts a new item at index (0..Count()); nullptr when the index is out of range.
    Item *Insert(int index) { return static_cast<Item *>(insertItem(index, std::make_unique<Item>())); }
    // The item at index, nullptr when out of range.
    Item *GetItem(int index) const { return static_cast<Item *>(itemAt(index)); }
    Item *operator[](int index) const { return GetItem(index); }
    // Copies the values of value into the item at index; false when out of range.
    bool SetItem(int index, const Item &value)
    {
        Item *item = GetItem(index);
        if (!item)
            return false;
        if (item != &value)
            item->Assign(value);
        return true;
    }
    // Replaces the whole content by copies of source's items.
    void Assign(const TFDCollection &source)
    {
        if (&source == this)
            return;
        Clear();
        for (int i = 0; i < source.Count(); ++i)
            Add()->Assign(*source.GetItem(i));
    }
};
