// The in-memory article table: rows in the order they were added, PLU numbers
// may repeat. Nothing is persisted. Changes are announced through signals so
// that an item model (TArticleModel) and the window can follow them.
#pragma once

#include "app/TArticle.h"

#include <QObject>

#include <vector>

class TArticleTable : public QObject {
    Q_OBJECT
public:
    explicit TArticleTable(QObject *owner = nullptr);
    ~TArticleTable() override;

    int count() const { return int(fRows.size()); }
    bool isEmpty() const { return fRows.empty(); }
    const TArticle &at(int row) const { return fRows[size_t(row)]; }
    const std::vector<TArticle> &rows() const { return fRows; }

    void clear();
    void reserve(int rows) { fRows.reserve(size_t(rows)); }
    // Appends a finished (posted) row.
    void append(const TArticle &article);
    void append(TArticle &&article);
    // Inserts `count` new rows with the defaults of a new row before `row`.
    void insertDefaultRows(int row, int count);
    void removeRows(int row, int count);
    // Assigns one field from text (typed in the grid); throws EFDException when
    // the value is refused, leaving the row unchanged.
    void setFieldText(int row, TArticleField field, const QString &text);
    void setSingleSale(int row, bool on);
    void replaceRow(int row, const TArticle &article);

    // While suspended the table sends no per-row signals; resuming sends one
    // reset. Used around imports and exports. Calls nest.
    void suspendUpdates();
    void resumeUpdates();
    bool updatesSuspended() const { return fSuspended > 0; }

Q_SIGNALS:
    void aboutToBeReset();
    void wasReset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    // After a row was inserted, posted (appended or edited) or deleted, and
    // after clearing or resuming; not sent while suspended. The window
    // recomputes its controls on it unless a batch operation is running.
    void changed();

private:
    void notifyChanged();

    std::vector<TArticle> fRows;
    int fSuspended = 0;
};
