/*
 * Shows the article model in a table that is edited in place, and keeps at most one pending new
 * row, tracked by index in fPendingRow. insertNewRowAt adds the row and marks it untouched. The
 * model's signal handlers mark it touched when its data changes and shift its index when other
 * rows come or go. Moving to another row or leaving the window's widgets either keeps a touched
 * row or removes an untouched one. fInternalChange is set around the grid's own inserts and
 * removals so those handlers ignore them. The delegate limits what each cell editor accepts and
 * remembers the open editor, which finishEditing uses.
 */
#include "window/TArticleGrid.h"

#include "app/TArticleModel.h"
#include "misc/UiHooks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>

namespace {

// Column widths that differ from the grid's default.
struct TColumnWidth {
    TArticleField field;
    int width;
};
// Indexed by the field cast to a column number. These widths are applied in setArticleModel, after
// setModel has created the header's columns.
constexpr TColumnWidth kColumnWidths[] = {
    {TArticleField::VAT, 32},
    {TArticleField::Name, 228},
    {TArticleField::SingleSale, 42},
};

} // namespace

QColor TArticleGrid::evenRowColor()
{
    return QColor(0xFF, 0xFB, 0xF0);
}

QColor TArticleGrid::titleColor()
{
    const int value = 13559807; // the platform's colour value: blue, green, red from the high byte down
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TArticleGrid::TArticleGrid(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("dbgItems"));
    setItemDelegate(new TArticleCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setAlternatingRowColors(true);

    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, evenRowColor());
    // The selection stays visible when the grid loses the focus.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    // name() gives "#rrggbb", the form the style sheet's gradient end stop takes.
    const QString title = titleColor().name();
    const QString headerStyle =
        QStringLiteral(
            "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
            "stop:1 %1); border: 0px; border-right: 1px solid #b0a090; border-bottom: 1px solid #b0a090; "
            "padding: 1px 3px; font-family: \"Times New Roman\", \"Liberation Serif\", serif; font-size: 13px; }")
            .arg(title);
    horizontalHeader()->setStyleSheet(headerStyle);
    verticalHeader()->setStyleSheet(headerStyle);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setVisible(true); // the row indicator
    verticalHeader()->setDefaultSectionSize(20);

    // Listens application-wide so that onFocusChanged sees the focus move to another widget of the
    // window, not only events of the grid itself.
    connect(qApp, &QApplication::focusChanged, this, &TArticleGrid::onFocusChanged);
}

void TArticleGrid::setArticleModel(TArticleModel *model)
{
    // fModel is a QPointer, so it reads null once the model object is destroyed.
    fModel = model;
    setModel(model);
    for (const TColumnWidth &c : kColumnWidths)
        setColumnWidth(int(c.field), c.width);
    if (model) {
        // Any data change inside the pending row that the grid did not cause itself counts as the
        // user touching it, so the row is kept later.
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
            if (!fInternalChange && fPendingRow >= tl.row() && fPendingRow <= br.row())
                fPendingTouched = true;
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            // After a reset the pending index no longer refers to anything.
            fPendingRow = -1;
            Q_EMIT editingStateChanged();
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            if (fPendingRow < first)
                return;
            // For example, with the pending row at 7 and rows 2 to 4 removed, it moves to 4. If
            // the pending row was at 3, it was removed and becomes -1.
            fPendingRow = fPendingRow > last ? fPendingRow - (last - first + 1) : -1;
            Q_EMIT editingStateChanged();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            // For example, rows 2 to 3 inserted while row 5 is pending move it to 7. The grid's
            // own insert is skipped because insertNewRowAt sets the index itself.
            if (!fInternalChange && fPendingRow >= first)
                fPendingRow += last - first + 1;
        });
    }
}

void TArticleGrid::setReadOnly(bool on)
{
    if (on == fReadOnly)
        return;
    // Before turning read-only, an open editor is committed and an untouched new row is dropped.
    if (on) {
        finishEditing();
        cancelUntouchedNewRow();
    }
    fReadOnly = on;
}

bool TArticleGrid::isEditingRow() const
{
    return state() == QAbstractItemView::EditingState || fPendingRow >= 0;
}

void TArticleGrid::insertNewRowAt(int row)
{
    if (!fModel || fReadOnly)
        return;
    // Only one row is pending at a time, so an earlier untouched one is removed first.
    cancelUntouchedNewRow();
    // Guards the insert so the rowsInserted and dataChanged handlers neither shift the old index
    // nor mark the new row touched.
    fInternalChange = true;
    const bool ok = fModel->insertRows(row, 1);
    fInternalChange = false;
    if (!ok)
        return;
    fPendingRow = row;
    fPendingTouched = false;
    // Keeps the current column, so Insert pressed in the third column lands in the third column of
    // the new row.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(fModel->index(row, column));
    scrollTo(currentIndex());
    Q_EMIT editingStateChanged();
}

void TArticleGrid::appendNewRow()
{
    if (fModel)
        insertNewRowAt(fModel->rowCount());
}

void TArticleGrid::cancelUntouchedNewRow()
{
    if (fPendingRow < 0 || !fModel)
        return;
    const int row = fPendingRow;
    const bool touched = fPendingTouched;
    // Cleared before the removal, so the rowsRemoved and currentChanged reactions to it see no
    // pending row and do nothing more.
    fPendingRow = -1;
    // The row is kept (posted) when touched, and removal is skipped if the index already lies past
    // the end.
    if (!touched && row < fModel->rowCount()) {
        fInternalChange = true;
        fModel->removeRows(row, 1);
        fInternalChange = false;
    }
    // Emitted in both cases, because the grid has left the new-row state either way.
    Q_EMIT editingStateChanged();
}

void TArticleGrid::finishEditing()
{
    auto *delegate = qobject_cast<TArticleCellDelegate *>(itemDelegate());
    if (delegate && delegate->openEditor()) {
        QWidget *editor = delegate->openEditor();
        // commitData writes the editor's text into the model first. NoHint then closes the editor
        // without moving to another cell.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TArticleGrid::deleteCurrentRow()
{
    if (!fModel || fReadOnly || !currentIndex().isValid())
        return false;
    const int row = currentIndex().row();
    // A new row with nothing typed in it is removed without asking.
    if (row == fPendingRow && !fPendingTouched) {
        // Nothing typed yet: the new row is simply dropped.
        cancelUntouchedNewRow();
        return true;
    }
    // Without a dialog object nothing is deleted. The question's default answer is No.
    if (!fDialogs || !fDialogs->question(QString(), QStringLiteral("Delete record?"), false))
        return false;
    // The modal question runs its own event loop, so the table may have shrunk while it was open.
    if (row >= fModel->rowCount())
        return false;
    return fModel->removeRows(row, 1);
}

bool TArticleGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Read-only refuses every trigger, including double-click and typing.
    if (fReadOnly)
        return false;
    const bool started = QTableView::edit(index, trigger, event);
    // The signal is emitted only when an editor really opened.
    if (started && state() == QAbstractItemView::EditingState)
        Q_EMIT editingStateChanged();
    return started;
}

void TArticleGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Emitted after every close, whether the editor committed or was cancelled.
    Q_EMIT editingStateChanged();
}

void TArticleGrid::keyPressEvent(QKeyEvent *event)
{
    const bool editing = state() == QAbstractItemView::EditingState;
    // The shortcuts act only outside an open editor, so keys typed into a cell reach that editor.
    if (!fReadOnly && !editing && fModel) {
        const int rows = fModel->rowCount();
        const int row = currentIndex().isValid() ? currentIndex().row() : -1;
        if (event->key() == Qt::Key_Delete) {
            deleteCurrentRow();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Insert) {
            // The new row takes the current row's place and pushes it down. With no current cell,
            // the row goes after the last one.
            insertNewRowAt(row < 0 ? rows : row);
            event->accept();
            return;
        }
        // Down on the last row appends a new row unless that last row is already the pending one,
        // so holding Down does not stack empty rows. The key is consumed either way.
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && (rows == 0 || row == rows - 1)) {
            if (row != fPendingRow || rows == 0)
                appendNewRow();
            event->accept();
            return;
        }
        // The row is added first, then the key is passed on, so the AnyKeyPressed trigger opens an
        // editor in the new row with the typed character.
        if (rows == 0 && !event->text().isEmpty() && event->text().at(0).isPrint()) {
            // Typing into the empty grid starts the first row.
            appendNewRow();
            QTableView::keyPressEvent(event);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TArticleGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (fReadOnly || !fModel)
        return;
    // A right-click first makes the cell under the pointer current, so Delete acts on that row.
    const QModelIndex at = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (at.isValid())
        setCurrentIndex(at);
    QMenu menu(this);
    QAction *add = menu.addAction(QStringLiteral("Add row\tInsert"));
    QAction *del = menu.addAction(QStringLiteral("Delete row\tCtrl+Del"));
    del->setEnabled(currentIndex().isValid());
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == add)
        appendNewRow();
    else if (chosen == del)
        deleteCurrentRow();
}

void TArticleGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (fPendingRow < 0 || fInternalChange)
        return;
    // Leaving the pending row keeps it if it was touched, otherwise it is removed.
    if (!current.isValid() || current.row() != fPendingRow) {
        if (fPendingTouched) {
            fPendingRow = -1; // posted
            Q_EMIT editingStateChanged();
        } else {
            cancelUntouchedNewRow();
        }
    }
}

void TArticleGrid::onFocusChanged(QWidget *, QWidget *now)
{
    if (fPendingRow < 0)
        return;
    // The focus is still inside the grid, for example in its cell editor.
    if (now && (now == this || isAncestorOf(now)))
        return;
    if (!now)
        return; // the window lost the focus to another program, or a box of the grid opened
    if (now && now->window() != window())
        return; // a dialog opened over the window; the user has not left the grid
    if (fPendingTouched) {
        fPendingRow = -1;
        Q_EMIT editingStateChanged();
    } else {
        cancelUntouchedNewRow();
    }
}

QWidget *TArticleCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const int column = index.column();
        // Only digits, dots and commas can be typed. The model decides what the value means.
        if (TArticleModel::isDecimalColumn(column)) {
            // A comma typed is the decimal point (a Serbian keyboard's).
            static const QRegularExpression digitsAndPoint(QStringLiteral("[0-9.,]*"));
            line->setValidator(new QRegularExpressionValidator(digitsAndPoint, line));
        }
        // A maximum of 0 or less sets no limit.
        if (const int max = TArticleModel::maxLength(column); max > 0)
            line->setMaxLength(max);
    }
    // Remembered for finishEditing.
    fEditor = editor;
    return editor;
}
