/*
 * Holds the platform-independent part of serial port numbering: it parses and formats "COM nnn"
 * entries, numbers Linux device paths and keeps the process-wide list of virtual ports.
 * numberPorts gives the fixed families their numbers and gives the rest, then the virtual ports,
 * numbers from 97. The lookups built on discover() run a fresh discovery on each call.
 */
#include "transport/TComPortsUsage.h"

#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

QMutex gVirtualLock;
// There is one list per process, read and changed only under gVirtualLock; virtualPorts() hands
// back a copy.
QStringList &virtualList()
{
    static QStringList list;
    return list;
}

} // namespace

QString TComPortsUsage::entryText(qint32 number)
{
    // Padded to at least three digits: 7 gives "COM 007", 1234 gives "COM 1234".
    return QStringLiteral("COM ") + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

qint32 TComPortsUsage::calculate_FromText(const QString &sourceText)
{
    try {
        if (sourceText.trimmed().isEmpty())
            return -1;
        QString part = sourceText;
        // "COM " is tried before "COM", and the text before the match is dropped, so "COM 7",
        // "COM7" and "7" all read as 7, and "COMx" as 0.
        qsizetype at = part.indexOf(QLatin1String("COM "));
        if (at >= 0) {
            part = part.mid(at + 4);
        } else if ((at = part.indexOf(QLatin1String("COM"))) >= 0) {
            part = part.mid(at + 3);
        }
        // Leading blanks, an optional sign, then decimal digits; anything that does
        // not fit ends the number.
        qsizetype i = 0;
        while (i < part.size() && part[i] == u' ')
            ++i;
        bool negative = false;
        if (i < part.size() && (part[i] == u'-' || part[i] == u'+')) {
            negative = part[i] == u'-';
            ++i;
        }
        qint64 value = 0;
        for (; i < part.size() && part[i].isDigit() && part[i].unicode() < 128; ++i) {
            value = value * 10 + (part[i].unicode() - '0');
            // A value past the qint32 range gives -1 instead of wrapping.
            if (value > std::numeric_limits<qint32>::max())
                return -1;
        }
        return qint32(negative ? -value : value);
    } catch (...) {
        return -1;
    }
}

QList<TComPortsUsage::TPortEntry> TComPortsUsage::numberPorts(const QStringList &systemDevices,
                                                              const QStringList &virtualPorts)
{
    struct Family {
        const char *prefix;
        qint32 first;
    };
    static constexpr Family families[] = {{"/dev/ttyS", 1}, {"/dev/ttyUSB", 33}, {"/dev/ttyACM", 65}};
    static const QRegularExpression indexRe(QStringLiteral("^(\\d{1,2})$"));

    QList<TPortEntry> result;
    QStringList others;
    QStringList seen;
    for (const QString &dev : systemDevices) {
        if (seen.contains(dev))
            continue;
        seen << dev;
        qint32 number = -1;
        for (const Family &f : families) {
            const QString prefix = QLatin1String(f.prefix);
            if (!dev.startsWith(prefix))
                continue;
            const auto m = indexRe.match(dev.mid(prefix.size()));
            // Only indexes of one or two digits below 32 fit a family: /dev/ttyUSB3 becomes 33 + 3
            // = 36 ("COM 036"), while /dev/ttyS40 falls to the unnumbered devices.
            if (m.hasMatch() && m.captured(1).toInt() < 32)
                number = f.first + m.captured(1).toInt();
        }
        if (number > 0)
            result.append({number, dev, entryText(number)});
        else
            others << dev;
    }
    // The other system devices are numbered in sorted path order. Virtual ports follow in the
    // order they were added, skipping paths already seen, so with two other devices the first
    // virtual port is COM 099.
    std::sort(others.begin(), others.end());
    for (const QString &v : virtualPorts)
        if (!seen.contains(v) && !others.contains(v))
            others << v;
    qint32 next = 97;
    for (const QString &dev : std::as_const(others)) {
        result.append({next, dev, entryText(next)});
        ++next;
    }
    // Three-digit padding makes text order match number order for numbers up to 999.
    std::sort(result.begin(), result.end(), [](const TPortEntry &a, const TPortEntry &b) {
        return a.entry.compare(b.entry, Qt::CaseInsensitive) < 0;
    });
    return result;
}

qint32 TComPortsUsage::portNumberForDevice(const QString &device)
{
    for (const TPortEntry &e : discover())
        if (e.device == device)
            return e.number;
    return -1;
}

QString TComPortsUsage::deviceForEntry(const QString &entry)
{
    return deviceForPortNumber(calculate_FromText(entry));
}

void TComPortsUsage::addVirtualPort(const QString &path)
{
    QMutexLocker lock(&gVirtualLock);
    if (!path.isEmpty() && !virtualList().contains(path))
        virtualList() << path;
}

void TComPortsUsage::removeVirtualPort(const QString &path)
{
    QMutexLocker lock(&gVirtualLock);
    virtualList().removeAll(path);
}

QStringList TComPortsUsage::virtualPorts()
{
    QMutexLocker lock(&gVirtualLock);
    return virtualList();
}

bool fill_ComPortsCombo(QStringList &comboItems)
{
    try {
        QStringList list;
        // Fills a local list first, so comboItems stay untouched when nothing was found or
        // discovery threw.
        TComPortsUsage usage;
        if (!usage.fill_List(&list))
            return false;
        comboItems = list;
        return true;
    } catch (...) {
        return false;
    }
}
