/*
 * Keeps an INI file in memory as sections of lines, each line holding its raw text beside any
 * parsed key and value, so that comments, spacing and unknown lines come back unchanged on
 * rewrite. The constructor parses the whole file once. Lookups ignore case, and the first match
 * wins. Writes and deletes edit the list and set fDirty. serialize() rebuilds the text, and
 * UpdateFile(), or the destructor while fDirty is set, replaces the file with it.
 */
#include "misc/TIniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Strips blanks, then one pair of matching quotes: ` "a b" ` gives `a b`, while `"a'` keeps both
// marks.
QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
        v = v.mid(1, v.size() - 2);
    return v;
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : fFileName(fileName)
{
    // Section 0 has no name and no header and holds the lines before the first header;
    // findSection, ReadSections and EraseSection all skip it, so no name ever reaches it.
    fSections.push_back(Section{}); // lines before the first header
    QFile f(fFileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    fLoaded = true;
    fBom = bytes.startsWith("\xEF\xBB\xBF");
    if (fBom)
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // When UTF-8 decoding fails, Latin-1 maps each byte to one character, so serialize() can give
    // back the same bytes.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // An 8-bit file of the Windows tool: keep every byte as it is.
        fLatin1 = true;
        text = QString::fromLatin1(bytes);
    }
    // Splitting on LF and chopping a CR reads both CRLF and LF files: "a=1\r\n" splits into
    // "a=1\r" and "", and that last empty piece is the final line end, not a line.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the final line end
        const QString t = raw.trimmed();
        // The name is the text up to the first ']', trimmed, so "  [ Main ] ;x" is named "Main",
        // while the raw line is kept as the header.
        if (t.startsWith(u'[') && t.contains(u']')) {
            Section s;
            s.name = t.mid(1, t.indexOf(u']') - 1).trimmed();
            s.header = raw;
            fSections.push_back(std::move(s));
            continue;
        }
        Line line{raw, {}, {}};
        // '=' is searched in the raw line, and the value is everything after the first one,
        // untrimmed: "a = b=c" gives key "a" and value " b=c". A line like "  =x" gets an empty
        // key and stays a plain line.
        const qsizetype eq = raw.indexOf(u'=');
        if (!t.startsWith(u';') && !t.startsWith(u'#') && eq > 0) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1);
        }
        fSections.back().lines.push_back(std::move(line));
    }
}

TIniFile::~TIniFile()
{
    if (fDirty)
        UpdateFile();
}

const TIniFile::Section *TIniFile::findSection(const QString &section) const
{
    const QString name = section.trimmed();
    for (qsizetype i = 1; i < qsizetype(fSections.size()); ++i)
        if (sameName(fSections[i].name, name))
            return &fSections[i];
    return nullptr;
}

TIniFile::Section *TIniFile::findSection(const QString &section)
{
    return const_cast<Section *>(std::as_const(*this).findSection(section));
}

const TIniFile::Line *TIniFile::findKey(const Section &s, const QString &key)
{
    const QString name = key.trimmed();
    for (const Line &l : s.lines)
        if (!l.key.isEmpty() && sameName(l.key, name))
            return &l;
    return nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    const Line *l = s ? findKey(*s, key) : nullptr;
    return l ? unquote(l->value) : defaultValue;
}

qint64 TIniFile::ReadInteger(const QString &section, const QString &key, qint64 defaultValue) const
{
    // "$1F" and "0x1f" both read as 31 and "-5" as -5; "12abc" does not convert and gives the
    // default.
    const QString v = ReadString(section, key, QString());
    if (v.isEmpty())
        return defaultValue;
    bool ok = false;
    qint64 result = 0;
    if (v.startsWith(u'$'))
        result = v.mid(1).toLongLong(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        result = v.mid(2).toLongLong(&ok, 16);
    else
        result = v.toLongLong(&ok, 10);
    return ok ? result : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A line end inside a value would split it into two lines: keep the value on one line.
    QString plain = value;
    plain.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString name = key.trimmed();
    Section *s = findSection(section);
    if (!s) {
        Section ns;
        ns.name = section.trimmed();
        ns.header = QLatin1Char('[') + ns.name + QLatin1Char(']');
        fSections.push_back(std::move(ns));
        s = &fSections.back();
    }
    for (Line &l : s->lines) {
        if (!l.key.isEmpty() && sameName(l.key, name)) {
            // Writing the value a key already has leaves fDirty alone. A changed value clears raw,
            // so the line is written back as key=value without its original spacing.
            if (l.value != plain) {
                l.value = plain;
                l.raw.clear(); // rewritten from key and value
                fDirty = true;
            }
            return;
        }
    }
    // New keys go after the section's last key, before trailing blank lines.
    auto pos = s->lines.end();
    // Steps back over lines that are neither keys nor non-blank text: in a section "a=1", "", ""
    // the new key goes in at index 1, so the blank lines stay before the next header.
    while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, Line{QString(), name, plain});
    fDirty = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, qint64 value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key);
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                keys << l.key;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (size_t i = 1; i < fSections.size(); ++i)
        names << fSections[i].name;
    return names;
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    const QString name = key.trimmed();
    const auto old = s->lines.size();
    std::erase_if(s->lines, [&](const Line &l) { return !l.key.isEmpty() && sameName(l.key, name); });
    fDirty = fDirty || old != s->lines.size();
}

void TIniFile::EraseSection(const QString &section)
{
    const QString name = section.trimmed();
    const auto old = fSections.size();
    // Only section 0 has an empty header, so it is never erased; every other section with the name
    // goes, duplicates included.
    std::erase_if(fSections, [&](const Section &s) { return !s.header.isEmpty() && sameName(s.name, name); });
    fDirty = fDirty || old != fSections.size();
}

QByteArray TIniFile::serialize() const
{
    QString text;
    for (const Section &s : fSections) {
        if (!s.header.isEmpty())
            text += s.header + QLatin1String("\r\n");
        // Every line ends in CRLF. A key line whose raw was cleared is rebuilt as key=value; any
        // other line, comments and blanks included, is written as it was read.
        for (const Line &l : s.lines)
            text += (l.raw.isEmpty() && !l.key.isEmpty() ? l.key + QLatin1Char('=') + l.value : l.raw) +
                    QLatin1String("\r\n");
    }
    // An 8-bit file stays 8-bit unless a value written since needs more.
    const bool fitsLatin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
    // A byte-order mark the file began with is written back: an 8-bit file
    // that happens to begin with those bytes keeps them.
    const QByteArray bom = fBom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    // A Latin-1 file stays Latin-1 only while every character fits one byte: writing "€" into such
    // a file writes the whole text as UTF-8.
    return bom + (fLatin1 && fitsLatin1 ? text.toLatin1() : text.toUtf8());
}

bool TIniFile::UpdateFile()
{
    QSaveFile f(fFileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // commit() replaces the file only when every write succeeded. On failure fDirty stays set, so
    // the destructor tries again.
    f.write(serialize());
    if (!f.commit())
        return false;
    fDirty = false;
    return true;
}
