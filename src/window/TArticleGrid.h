// The article grid (dbgItems): the article table shown and edited in place.
// Decimal columns take only "0"-"9" and "."; names stop at 40 characters and
// barcodes at 13. Ctrl+Delete (or Delete outside an editor, or the context
// menu) deletes the current row after a confirmation. Insert, or Down on the last row, starts a
// new row with the defaults; a new row that is left untouched is cancelled
// when the user moves to another row or leaves the grid.
#pragma once

#include "app/TArticleModel.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class IDialogs;

class TArticleGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kDefaultColumnWidth = 80;
    static QColor evenRowColor(); // cream
    static QColor titleColor();   // 13559807: red 255, green 231, blue 206

    explicit TArticleGrid(QWidget *parent = nullptr);

    using QTableView::edit;

    void setArticleModel(TArticleModel *model);
    TArticleModel *articleModel() const { return fModel; }
    // Where the delete confirmation is asked.
    void setDialogs(IDialogs *dialogs) { fDialogs = dialogs; }

    // Read-only while a batch operation runs: no editing, inserting or
    // deleting (the grid still scrolls).
    void setReadOnly(bool on);
    bool isReadOnly() const { return fReadOnly; }

    // A cell is being edited or a new row is being entered.
    bool isEditingRow() const;
    // The row being entered (not yet changed by the user), -1 when none.
    int pendingNewRow() const { return fPendingRow; }

    // Starts a new row after the last one and selects its first cell.
    void appendNewRow();
    // Asks, then deletes the current row; true when deleted.
    bool deleteCurrentRow();
    // Writes an open cell editor's text into the table and closes it, then
    // cancels a new row the user has not touched. Called before an operation
    // reads the table.
    void finishEditing();
    // Cancels the row being entered when it is still untouched.
    void cancelUntouchedNewRow();

Q_SIGNALS:
    // The editing state changed (an editor opened or closed, a new row started
    // or ended).
    void editingStateChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    void onFocusChanged(QWidget *old, QWidget *now);
    void insertNewRowAt(int row);

    QPointer<TArticleModel> fModel;
    IDialogs *fDialogs = nullptr;
    bool fReadOnly = false;
    int fPendingRow = -1;
    bool fPendingTouched = false;
    bool fInternalChange = false;
};

// Cell editors of the grid: typing restrictions per column.
class TArticleCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The editor of the cell being edited; nullptr when none is open.
    QWidget *openEditor() const { return fEditor; }

private:
    mutable QPointer<QWidget> fEditor;
};
