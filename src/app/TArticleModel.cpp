/*
 * Presents a TArticleTable to Qt views as a flat grid with one column per article field. The
 * constructor forwards each table signal to the matching begin/end model notification, and
 * fShownRows holds the row count the views were told about, changed only in the "after" handlers
 * so each begin/end pair sees a consistent count. data reads rows through the table, and setData
 * writes typed values through the table's own checks, turning a refusal into the valueRejected
 * signal. The static helpers give editors the per-column typing limits.
 */
#include "app/TArticleModel.h"

#include "errors/TErrContainer.h"
#include "misc/FormatSettings.h"

TArticleModel::TArticleModel(TArticleTable *table, QObject *owner) : QAbstractTableModel(owner), fTable(table)
{
    // With no table the model is empty and nothing is connected; otherwise the count starts equal
    // to the table's so the first rowCount matches.
    fShownRows = table ? table->count() : 0;
    if (!table)
        return;
    connect(table, &TArticleTable::aboutToBeReset, this, [this] { beginResetModel(); });
    connect(table, &TArticleTable::wasReset, this, [this] {
        // The count is refreshed only after the table has finished resetting, between the begin
        // and end calls, so views never read the new count before beginResetModel.
        fShownRows = fTable->count();
        endResetModel();
    });
    connect(table, &TArticleTable::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(table, &TArticleTable::rowsInserted, this, [this](int first, int last) {
        // Inclusive range: first 3 and last 5 add three rows.
        fShownRows += last - first + 1;
        endInsertRows();
    });
    connect(table, &TArticleTable::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(table, &TArticleTable::rowsRemoved, this, [this](int first, int last) {
        fShownRows -= last - first + 1;
        endRemoveRows();
    });
    connect(table, &TArticleTable::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, ArticleFieldCount - 1)); });
}

TArticleModel::~TArticleModel() = default;

int TArticleModel::rowCount(const QModelIndex &parent) const
{
    // Returns the count the views know, not the table's, so a suspended table that shrank does not
    // change the grid until its reset arrives.
    return parent.isValid() || !fTable ? 0 : fShownRows;
}

int TArticleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ArticleFieldCount;
}

QString TArticleModel::displayText(const TArticle &a, TArticleField field)
{
    const TArticleFieldInfo &info = articleFieldInfo(field);
    if (info.kind != TArticleFieldKind::Decimal)
        return a.fieldText(field);
    // Any decimal field other than Price, Turnover and StockQty falls through to SoldQty; an empty
    // value shows as empty text.
    const TDecimal4 &v = field == TArticleField::Price      ? a.Price
                         : field == TArticleField::Turnover ? a.Turnover
                         : field == TArticleField::StockQty ? a.StockQty
                                                            : a.SoldQty;
    return v ? qn::dec4::format(*v, info.displayPlaces) : QString();
}

QVariant TArticleModel::data(const QModelIndex &index, int role) const
{
    // While the table is suspended it may hold fewer rows than the views know.
    if (!fTable || !index.isValid() || index.row() >= fTable->count() || index.column() >= ArticleFieldCount)
        return QVariant();
    const TArticle &a = fTable->at(index.row());
    const auto field = static_cast<TArticleField>(index.column());
    const TArticleFieldInfo &info = articleFieldInfo(field);
    switch (role) {
    case Qt::DisplayRole:
        // The check box column shows no text; its state comes from CheckStateRole. EditRole gives
        // fieldText rather than the display format, so with two display places a price shown as
        // "12.50" opens for editing as "12.5".
        if (info.kind == TArticleFieldKind::Boolean)
            return QVariant();
        return displayText(a, field);
    case Qt::EditRole:
        if (info.kind == TArticleFieldKind::Boolean)
            return a.SingleSale;
        return a.fieldText(field);
    case Qt::CheckStateRole:
        if (info.kind == TArticleFieldKind::Boolean)
            return a.SingleSale ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (info.kind == TArticleFieldKind::Integer || info.kind == TArticleFieldKind::Decimal)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TArticleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal && section >= 0 && section < ArticleFieldCount)
        return QString::fromLatin1(articleFieldInfo(section).title);
    if (orientation == Qt::Vertical)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags TArticleModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The Boolean column is toggled through its check box and is never text-editable; all other
    // columns are editable.
    if (articleFieldInfo(index.column()).kind == TArticleFieldKind::Boolean)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool TArticleModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!fTable || !index.isValid() || index.row() >= fTable->count())
        return false;
    const auto field = static_cast<TArticleField>(index.column());
    try {
        if (articleFieldInfo(field).kind == TArticleFieldKind::Boolean) {
            // A check box click arrives as CheckStateRole and is compared with Qt::Checked; an
            // EditRole value is read as a Boolean.
            if (role == Qt::CheckStateRole)
                fTable->setSingleSale(index.row(), value.toInt() == Qt::Checked);
            else if (role == Qt::EditRole)
                fTable->setSingleSale(index.row(), value.toBool());
            else
                return false;
            return true;
        }
        if (role != Qt::EditRole)
            return false;
        fTable->setFieldText(index.row(), field, value.toString());
        return true;
    } catch (const EFDException &e) {
        // The refusal becomes a message with a 1-based row number, for example "Row 3: ..." for
        // index row 2, and the edit is reported as not made.
        Q_EMIT valueRejected(QStringLiteral("Row %1: %2").arg(index.row() + 1).arg(e.message()));
        return false;
    }
}

bool TArticleModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal the count, which appends at the end.
    if (!fTable || parent.isValid() || count <= 0 || row < 0 || row > fTable->count())
        return false;
    fTable->insertDefaultRows(row, count);
    return true;
}

bool TArticleModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (!fTable || parent.isValid() || count <= 0 || row < 0 || row + count > fTable->count())
        return false;
    fTable->removeRows(row, count);
    return true;
}

bool TArticleModel::isDecimalColumn(int column)
{
    return column >= 0 && column < ArticleFieldCount && articleFieldInfo(column).kind == TArticleFieldKind::Decimal;
}

bool TArticleModel::acceptsTypedChar(int column, QChar c)
{
    // Only decimal columns filter keys; text columns accept any key here and are checked when the
    // value is set. No sign is accepted, so a minus cannot be typed.
    if (!isDecimalColumn(column))
        return true;
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u','; // a comma is the decimal point
}

int TArticleModel::maxLength(int column)
{
    if (column < 0 || column >= ArticleFieldCount)
        return 0;
    const TArticleFieldInfo &info = articleFieldInfo(column);
    return info.kind == TArticleFieldKind::Text || info.kind == TArticleFieldKind::Text8 ? info.size : 0;
}
