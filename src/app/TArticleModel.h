// Qt item model over the article table, for the grid. One column per field in
// record order, titled with the column titles. Decimal columns show their
// display format ("0.00" or "0.000"); "Single Sale" is a check box.
#pragma once

#include "app/TArticleTable.h"

#include <QAbstractTableModel>
#include <QPointer>

class TArticleModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TArticleModel(TArticleTable *table, QObject *owner = nullptr);
    ~TArticleModel() override;

    TArticleTable *table() const { return fTable; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // What may be typed into a column: decimal columns accept only "0" to "9"
    // and "."; text columns stop at their size (0: no limit).
    static bool isDecimalColumn(int column);
    static bool acceptsTypedChar(int column, QChar c);
    static int maxLength(int column);

    // Text shown in the grid for a field (display formats applied).
    static QString displayText(const TArticle &article, TArticleField field);

Q_SIGNALS:
    // A typed value was refused (range, size, conversion); the text says why.
    void valueRejected(const QString &message);

private:
    QPointer<TArticleTable> fTable;
    int fShownRows = 0; // rows the views know of; frozen while the table is suspended
};
