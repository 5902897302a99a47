// The settings file reader on any file content.
//
// Input: the file's bytes; when a NUL byte occurs, what follows the last one
// is a value to write (decoded as UTF-8). What was read survives a rewrite
// (read, write, read again gives the same sections, keys and values) and the
// rewrite is stable (writing again gives the same bytes); a value written is
// read back as written, also after the file was written and read again.
#include "FuzzCheck.h"

#include "misc/TIniFile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct Snapshot {
    QStringList sections;
    QList<QStringList> keys;
    QList<QStringList> values;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const TIniFile &ini)
{
    Snapshot s;
    s.sections = ini.ReadSections();
    for (const QString &name : s.sections) {
        const QStringList keys = ini.ReadSection(name);
        QStringList values;
        for (const QString &k : keys) {
            FUZZ_CHECK(ini.ValueExists(name, k));
            values << ini.ReadString(name, k, QStringLiteral("\x01missing"));
            ini.ReadInteger(name, k, 0);
        }
        s.keys << keys;
        s.values << values;
    }
    return s;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *bytes, size_t size)
{
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));

    QByteArray content(reinterpret_cast<const char *>(bytes), qsizetype(size));
    QString value;
    bool haveValue = false;
    if (const qsizetype nul = content.lastIndexOf('\0'); nul >= 0) {
        value = QString::fromUtf8(content.mid(nul + 1));
        content.truncate(nul);
        haveValue = true;
    }
    writeBytes(path, content);

    Snapshot first;
    QByteArray written;
    {
        TIniFile ini(path);
        first = snapshot(ini);
        FUZZ_CHECK(ini.UpdateFile());
        written = fileBytes(path);
    }
    {
        TIniFile ini(path);
        FUZZ_CHECK_MSG(snapshot(ini) == first, qnfuzz::show(content));
        FUZZ_CHECK(ini.UpdateFile());
        FUZZ_CHECK_MSG(fileBytes(path) == written, qnfuzz::show(content));
    }
    if (!haveValue)
        return 0;

    // The value as the reader gives it back: trimmed, one pair of quotes
    // removed, and on one line.
    QString expected = value;
    expected.replace(u'\r', u' ').replace(u'\n', u' ');
    expected = expected.trimmed();
    if (expected.size() >= 2 && ((expected.startsWith(u'"') && expected.endsWith(u'"')) ||
                                 (expected.startsWith(u'\'') && expected.endsWith(u'\''))))
        expected = expected.mid(1, expected.size() - 2);
    {
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Value"), value);
        FUZZ_CHECK(ini.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Value"), QString()) == expected);
        FUZZ_CHECK(ini.UpdateFile());
    }
    TIniFile ini(path);
    FUZZ_CHECK_MSG(ini.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Value"), QString()) == expected,
                   qnfuzz::show(value));
    return 0;
}
