// Serial port discovery: the port list entries "COM nnn", the number each
// entry stands for, and the device behind a number.
//
// On Windows the numbers are the system's COM numbers. Elsewhere the devices
// are numbered the way Linux users know from Windows programs: /dev/ttyS0-31
// are COM 1-32, /dev/ttyUSB0-31 COM 33-64, /dev/ttyACM0-31 COM 65-96; other
// serial devices and added virtual ports get the next free numbers from 97.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TComPortsUsage {
public:
    struct TPortEntry {
        qint32 number = -1;
        QString device; // what the connector opens
        QString entry;  // "COM " followed by the number padded to three digits
        bool operator==(const TPortEntry &) const = default;
    };

    // Fills targetItems with the port entries in text order; true when it holds
    // at least one entry. A missing list gives false.
    bool fill_List(QStringList *targetItems) const;
    // The port number in a text ("COM 7", "COM7", "7"); -1 for an empty text,
    // the leading digits' value (0 when none) for a text that is not a number.
    static qint32 calculate_FromText(const QString &sourceText);

    // The device a port number stands for (a number without device gives the
    // name the number would have, so that opening it reports a missing device).
    static QString deviceForPortNumber(qint32 number);
    // The number of a device path; -1 when the device has none.
    static qint32 portNumberForDevice(const QString &device);
    // The device of a port list entry ("COM 033" -> /dev/ttyUSB0).
    static QString deviceForEntry(const QString &entry);

    // A port that the system does not list (the virtual register's pseudo-terminal)
    // is added here; it gets a number from 97 on and appears in the list.
    static void addVirtualPort(const QString &path);
    static void removeVirtualPort(const QString &path);
    static QStringList virtualPorts();

    // The current map, in entry text order.
    static QList<TPortEntry> discover();
    // Numbers a set of device paths by the Linux rules above (the system's
    // devices, then the virtual ports); entries in text order.
    static QList<TPortEntry> numberPorts(const QStringList &systemDevices, const QStringList &virtualPorts);
    // "COM " and the number left-padded with "0" to three digits.
    static QString entryText(qint32 number);

private:
    // The platform's serial devices (paths, or COM names on Windows).
    static QStringList systemDevices();
};

// Fills the window's port list: the discovered entries replace comboItems when
// at least one port was found; otherwise comboItems stay as they were. Returns
// whether the list was filled.
bool fill_ComPortsCombo(QStringList &comboItems);

// Plain-words reason why a serial device could not be opened (missing, no
// permission and the group that owns it, held by another program), for the
// window and qnctl to show beside the error message.
QString describeOpenFailure(const QString &device);
