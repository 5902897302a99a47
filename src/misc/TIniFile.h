// Small INI file reader/writer shared by the whole product.
//
// The file is read once at construction and kept in memory; UpdateFile()
// writes it back (the destructor does so too when something changed).
// Compatible with the files of the Windows tool: "[Section]" headers and
// plain "key=value" lines, written without quoting or escaping; section and key
// lookup ignore case; keys stay in the order they were written; lines this
// class does not understand (comments, unknown keys) are kept on rewrite;
// booleans are written as 1 and 0.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TIniFile {
public:
    explicit TIniFile(const QString &fileName);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    QString FileName() const { return fFileName; }

    // Values are trimmed of surrounding blanks; one pair of matching quotes
    // around a value is removed, as the Windows INI functions do.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal with "$" or "0x"; a missing or malformed value gives the default.
    qint64 ReadInteger(const QString &section, const QString &key, qint64 defaultValue) const;
    // A number: 0 is false, anything else true; missing or malformed: the default.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, qint64 value);
    void WriteBool(const QString &section, const QString &key, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // The keys of a section in file order.
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

    // Writes the file (atomically, replacing it only when the whole text was
    // written); false when it cannot be written.
    bool UpdateFile();
    // Whether the file could be read at construction (false also when it does not exist).
    bool loaded() const { return fLoaded; }

private:
    struct Line {
        QString raw;   // the line as read (kept for comments and unknown lines)
        QString key;   // empty for lines that are not key=value
        QString value; // the value as it is written
    };
    struct Section {
        QString name;   // empty for lines before the first header
        QString header; // the header line as read
        std::vector<Line> lines;
    };

    const Section *findSection(const QString &section) const;
    Section *findSection(const QString &section);
    static const Line *findKey(const Section &s, const QString &key);
    QByteArray serialize() const;

    QString fFileName;
    std::vector<Section> fSections;
    bool fLatin1 = false; // the file was not UTF-8: write it back byte for byte
    bool fBom = false;    // the file began with a UTF-8 byte-order mark
    bool fDirty = false;
    bool fLoaded = false;
};
