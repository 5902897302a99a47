/*
 * Keeps items as unique pointers in a vector. Insertion stamps each item with its collection and
 * owner, so an item finds its own index by searching back through that vector.
 */
#include "fd/model/TFDCollection.h"

int TFDCollectionItem::Index() const
{
    return fCollection ? fCollection->IndexOf(this) : -1;
}

QString TFDCollectionItem::displayNameFor(QString &name) const
{
    // The generated name is written back into the item, so "Item3" stays its name even after its
    // index changes.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Item%1").arg(Index());
    return name;
}

bool TFDCollectionBase::Delete(int index)
{
    if (index < 0 || index >= Count())
        return false;
    // Erasing frees the item, and each later item moves down one index.
    fItems.erase(fItems.begin() + index);
    return true;
}

int TFDCollectionBase::IndexOf(const TFDCollectionItem *item) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

TFDCollectionItem *TFDCollectionBase::insertItem(int index, std::unique_ptr<TFDCollectionItem> item)
{
    // Count() itself is accepted, so Add can append.
    if (index < 0 || index > Count())
        return nullptr;
    item->fCollection = this;
    item->fOwner = fOwner;
    TFDCollectionItem *raw = item.get();
    fItems.insert(fItems.begin() + index, std::move(item));
    return raw;
}

TFDCollectionItem *TFDCollectionBase::itemAt(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return fItems[static_cast<size_t>(index)].get();
}
