// The register's article memory (PLU items) and the article file it can load
// and save (the semicolon-separated export layout of the service tool).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace qnsim {

constexpr int kMaxPlu = 24000;

// Fixed-point helpers: values are kept as integers of 1/10^places.
// Parses "-12.345", "12", "12." or ".5"; rounds extra decimals half to even.
std::optional<qint64> parseFixed(const QByteArray &text, int places);
QByteArray formatFixed(qint64 value, int places);

struct TSimArticle {
    int plu = 1;
    QByteArray vat = "\xC0"; // tax group letter in register bytes (Cyrillic А)
    QByteArray name;         // register bytes, at most 40
    int stock = 1;           // stock group 1..99
    int priceType = 0;       // 0..1
    qint64 price = 0;        // 1/100
    bool singleSale = false;
    qint64 turnover = 0;   // 1/100
    qint64 soldQty = 0;    // 1/1000
    qint64 stockQty = 0;   // 1/1000
    QByteArray barcode[4]; // at most 13 bytes each

    QString nameText() const; // the name in Unicode
    void setNameText(const QString &text);
    QString vatText() const;
    void setVatText(const QString &text);

    bool operator==(const TSimArticle &o) const;
};

// Up to 24000 articles keyed by PLU number.
class TSimArticleStore {
public:
    void put(const TSimArticle &a) { fItems[a.plu] = a; }
    bool remove(int plu) { return fItems.erase(plu) > 0; }
    void clear() { fItems.clear(); }
    const TSimArticle *find(int plu) const;
    int count() const { return int(fItems.size()); }
    // First programmed PLU >= from, last programmed PLU <= to; 0 when none.
    int firstFrom(int from) const;
    int lastUpTo(int to) const;
    QList<TSimArticle> all() const;
    void setAll(const QList<TSimArticle> &items);

    // Replace the store with the articles of an export-layout file (UTF-8).
    // On failure the store is unchanged and error names the line.
    bool loadCsv(const QString &path, QString *error);
    bool loadCsvText(const QByteArray &content, QString *error);
    // Write the export layout (UTF-8 with BOM, CRLF) through a temporary file.
    bool saveCsv(const QString &path, QString *error) const;
    QByteArray csvText() const;

private:
    std::map<int, TSimArticle> fItems;
};

} // namespace qnsim
