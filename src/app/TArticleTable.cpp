/*
 * Holds the article rows in a vector and brackets each change with the signals an item model
 * follows: inserts and removals send their row range before and after, edits send rowChanged, and
 * each ends with changed. A nonzero suspend counter silences them all; the outermost resume sends
 * one reset instead.
 */
#include "app/TArticleTable.h"

TArticleTable::TArticleTable(QObject *owner) : QObject(owner) {}

TArticleTable::~TArticleTable() = default;

void TArticleTable::notifyChanged()
{
    if (!fSuspended)
        Q_EMIT changed();
}

void TArticleTable::clear()
{
    // While suspended the rows are only dropped; the reset sent on resume covers it.
    if (fSuspended) {
        fRows.clear();
        return;
    }
    Q_EMIT aboutToBeReset();
    fRows.clear();
    fRows.shrink_to_fit();
    Q_EMIT wasReset();
    Q_EMIT changed();
}

void TArticleTable::append(const TArticle &article)
{
    // Copies the row once and hands it to the moving overload, so both share one signal path.
    append(TArticle(article));
}

void TArticleTable::append(TArticle &&article)
{
    const int row = count();
    if (!fSuspended)
        Q_EMIT rowsAboutToBeInserted(row, row);
    fRows.push_back(std::move(article));
    if (!fSuspended) {
        Q_EMIT rowsInserted(row, row);
        Q_EMIT changed();
    }
}

void TArticleTable::insertDefaultRows(int row, int n)
{
    // Clamps the position: row 10 in a 3-row table inserts at 3; n of zero or less does nothing.
    row = qBound(0, row, count());
    if (n <= 0)
        return;
    if (!fSuspended)
        Q_EMIT rowsAboutToBeInserted(row, row + n - 1);
    fRows.insert(fRows.begin() + row, size_t(n), TArticle());
    if (!fSuspended) {
        Q_EMIT rowsInserted(row, row + n - 1);
        Q_EMIT changed();
    }
}

void TArticleTable::removeRows(int row, int n)
{
    // A range not wholly inside the table is ignored without any signal.
    if (row < 0 || n <= 0 || row + n > count())
        return;
    if (!fSuspended)
        Q_EMIT rowsAboutToBeRemoved(row, row + n - 1);
    fRows.erase(fRows.begin() + row, fRows.begin() + row + n);
    if (!fSuspended) {
        Q_EMIT rowsRemoved(row, row + n - 1);
        Q_EMIT changed();
    }
}

void TArticleTable::setFieldText(int row, TArticleField field, const QString &text)
{
    // at() throws on a bad row, and a refused value throws before any signal is sent.
    fRows.at(size_t(row)).setFieldText(field, text);
    if (!fSuspended)
        Q_EMIT rowChanged(row);
    notifyChanged();
}

void TArticleTable::setSingleSale(int row, bool on)
{
    fRows.at(size_t(row)).SingleSale = on;
    if (!fSuspended)
        Q_EMIT rowChanged(row);
    notifyChanged();
}

void TArticleTable::replaceRow(int row, const TArticle &article)
{
    fRows.at(size_t(row)) = article;
    if (!fSuspended)
        Q_EMIT rowChanged(row);
    notifyChanged();
}

void TArticleTable::suspendUpdates()
{
    ++fSuspended;
}

void TArticleTable::resumeUpdates()
{
    // Extra resumes are ignored; after two suspends only the second resume sends the reset.
    if (fSuspended == 0)
        return;
    if (--fSuspended == 0) {
        Q_EMIT aboutToBeReset();
        Q_EMIT wasReset();
        Q_EMIT changed();
    }
}
