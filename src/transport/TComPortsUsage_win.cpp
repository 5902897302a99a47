/*
 * Windows side of port discovery: the list comes from the registry's serial-port map, or else from
 * QSerialPortInfo, with the virtual ports appended from COM 097. discover() parses each entry back
 * into a number and asks deviceForPortNumber for its device.
 */
#include "transport/TComPortsUsage.h"

#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>
#include <utility>

QStringList TComPortsUsage::systemDevices()
{
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices << info.portName();
    return devices;
}

bool TComPortsUsage::fill_List(QStringList *targetItems) const
{
    if (!targetItems)
        return false;
    targetItems->clear();
    try {
        // The system's serial-port registry: "COMn" texts become "COM nnn".
        const QSettings reg(QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM"),
                            QSettings::NativeFormat);
        for (const QString &name : reg.childKeys()) {
            const QString text = reg.value(name).toString();
            QString entry = text;
            // "COM3" becomes "COM 003"; a value that is not COM followed by a number is listed as
            // it stands.
            if (text.startsWith(QLatin1String("COM"))) {
                bool ok = false;
                const int n = text.mid(3).toInt(&ok);
                if (ok)
                    entry = QStringLiteral("COM ") + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
            }
            targetItems->append(entry);
        }
        std::sort(targetItems->begin(), targetItems->end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        // Used only when the registry gave no entries; "COM3" becomes "COM 3", which
        // calculate_FromText still reads as 3.
        if (targetItems->isEmpty()) {
            // Device-name search: unpadded numbers.
            for (const QString &name : systemDevices())
                if (name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
                    targetItems->append(QStringLiteral("COM ") + name.mid(3));
        }
        // Virtual ports (the virtual register) from 97 on.
        const qsizetype virtualCount = virtualPorts().size();
        // Appended after the sort, one entry per virtual port in the order they were added: the
        // first is COM 097.
        for (qsizetype i = 0; i < virtualCount; ++i)
            targetItems->append(entryText(qint32(97 + i)));
    } catch (...) {
    }
    return !targetItems->isEmpty();
}

QList<TComPortsUsage::TPortEntry> TComPortsUsage::discover()
{
    QList<TPortEntry> result;
    QStringList entries;
    TComPortsUsage().fill_List(&entries);
    for (const QString &entry : std::as_const(entries)) {
        const qint32 number = calculate_FromText(entry);
        result.append({number, deviceForPortNumber(number), entry});
    }
    return result;
}

QString TComPortsUsage::deviceForPortNumber(qint32 number)
{
    const QStringList virtuals = virtualPorts();
    // Numbers from 97 on index the virtual list, 97 being the first port added; any other number
    // becomes a device-namespace path, 3 giving \\.\COM3.
    if (number >= 97 && number - 97 < virtuals.size())
        return virtuals.at(number - 97);
    return QStringLiteral("\\\\.\\COM") + QString::number(number);
}

QString describeOpenFailure(const QString &device)
{
    const QString name = device.startsWith(QLatin1String("\\\\.\\")) ? device.mid(4) : device;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        if (info.portName().compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1 is held by another program or you have no access to it; close that program "
                                  "and try again")
                .arg(name);
    return QStringLiteral("the port %1 does not exist; check that the register's cable or adapter is plugged in "
                          "and that the port is the right one")
        .arg(name);
}
