/*
 * Linux side of port discovery: QSerialPortInfo supplies device paths, numberPorts numbers them,
 * and describeOpenFailure probes a device step by step (existence, access rights, a real open) to
 * say why it cannot be used.
 */
#include "transport/TComPortsUsage.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

QStringList TComPortsUsage::systemDevices()
{
    QStringList devices;
    // systemLocation() gives the full path, such as /dev/ttyUSB0, which the family prefixes in
    // numberPorts expect.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    return devices;
}

QList<TComPortsUsage::TPortEntry> TComPortsUsage::discover()
{
    return numberPorts(systemDevices(), virtualPorts());
}

bool TComPortsUsage::fill_List(QStringList *targetItems) const
{
    if (!targetItems)
        return false;
    targetItems->clear();
    try {
        for (const TPortEntry &e : discover())
            targetItems->append(e.entry);
    } catch (...) {
    }
    return !targetItems->isEmpty();
}

QString TComPortsUsage::deviceForPortNumber(qint32 number)
{
    struct Family {
        const char *prefix;
        qint32 first;
    };
    static constexpr Family families[] = {{"/dev/ttyS", 1}, {"/dev/ttyUSB", 33}, {"/dev/ttyACM", 65}};
    // Numbers 1 to 96 map by arithmetic alone, so COM 034 gives /dev/ttyUSB1 even when that device
    // is absent; only other numbers are looked up in the current map.
    for (const Family &f : families)
        if (number >= f.first && number < f.first + 32)
            return QLatin1String(f.prefix) + QString::number(number - f.first);
    for (const TPortEntry &e : discover())
        if (e.number == number)
            return e.device;
    return QStringLiteral("COM%1").arg(number); // no such device: opening it reports a missing port
}

QString describeOpenFailure(const QString &device)
{
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (device.isEmpty() || ::stat(path.constData(), &st) != 0)
        return QStringLiteral("the device %1 does not exist; check that the register's cable or adapter is "
                              "plugged in and that the port is the right one")
            .arg(device);
    if (::access(path.constData(), R_OK | W_OK) != 0) {
        // The advice names the group that owns the device; when that group cannot be looked up,
        // dialout is suggested.
        const struct group *g = ::getgrgid(st.st_gid);
        const QString groupName = g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("dialout");
        return QStringLiteral("you have no permission to use %1; you may need to be in the group that owns the "
                              "serial devices (e.g. %2: sudo usermod -aG %2 $USER, then log in again)")
            .arg(device, groupName);
    }
    // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps the
    // probe from waiting on the line. If this open succeeds, the reason given is a lock or
    // exclusive use.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == EBUSY)
            return QStringLiteral("%1 is held by another program; close that program and try again").arg(device);
        return QStringLiteral("%1 cannot be opened: %2").arg(device, QString::fromLocal8Bit(strerror(err)));
    }
    ::close(fd);
    return QStringLiteral("%1 is probably held by another program (it is locked or opened exclusively); close "
                          "that program and try again")
        .arg(device);
}
