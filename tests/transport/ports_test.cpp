// Port discovery: entries, numbers, devices and the open-failure hints.
#include "transport_helpers.h"

#include "support/ChildProcesses.h"
#include "transport/TComPortsUsage.h"
#include "transport/TRS232Connector.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

TEST(PortText, CalculateFromText)
{
    // As the cases show: blank text gives -1, text without digits gives 0, and otherwise the first
    // number anywhere counts, sign included, leading zeros dropped and trailing letters ignored
    // ("COM 12x" gives 12).
    const struct {
        const char *text;
        qint32 number;
    } cases[] = {
        {"COM 7", 7}, {"COM7", 7},     {"7", 7},  {"COM 033", 33}, {"", -1},      {"   ", -1},       {"abc", 0},
        {"COM", 0},   {"COM 12x", 12}, {" 5", 5}, {"COM -3", -3},  {"xCOM 9", 9}, {"COM1234", 1234},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TComPortsUsage::calculate_FromText(QString::fromLatin1(c.text)), c.number) << '"' << c.text << '"';
}

TEST(PortNumbering, FamiliesOthersAndVirtualPorts)
{
    // ttyS0–31 take 1–32, ttyUSB 33–64 and ttyACM 65–96, so ttyUSB9 is 33 + 9 = 42. ttyUSB32 falls
    // outside its 32 slots and joins the others. The duplicate ttyS0 is listed once.
    const QStringList system = {
        QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0"),    QStringLiteral("/dev/ttyS31"),
        QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/ttyUSB32"), QStringLiteral("/dev/ttyAMA0"),
        QStringLiteral("/dev/rfcomm0"), QStringLiteral("/dev/ttyS0"),    QStringLiteral("/dev/ttyUSB9"),
    };
    // /dev/ttyUSB0 is already a system port, so it is not numbered again. /dev/pts/7 follows the
    // others at 100.
    const QStringList virtuals = {QStringLiteral("/dev/pts/7"), QStringLiteral("/dev/ttyUSB0")};
    const QList<TComPortsUsage::TPortEntry> expected = {
        {1, QStringLiteral("/dev/ttyS0"), QStringLiteral("COM 001")},
        {32, QStringLiteral("/dev/ttyS31"), QStringLiteral("COM 032")},
        {33, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("COM 033")},
        {42, QStringLiteral("/dev/ttyUSB9"), QStringLiteral("COM 042")},
        {66, QStringLiteral("/dev/ttyACM1"), QStringLiteral("COM 066")},
        // Other devices in path order, then the virtual register's port.
        {97, QStringLiteral("/dev/rfcomm0"), QStringLiteral("COM 097")},
        {98, QStringLiteral("/dev/ttyAMA0"), QStringLiteral("COM 098")},
        {99, QStringLiteral("/dev/ttyUSB32"), QStringLiteral("COM 099")},
        {100, QStringLiteral("/dev/pts/7"), QStringLiteral("COM 100")},
    };
    EXPECT_EQ(TComPortsUsage::numberPorts(system, virtuals), expected);
}

TEST(PortNumbering, NumbersMapBackToDevices)
{
    // 64 and 96 are the last slots of the ttyUSB and ttyACM ranges, index 31 in each.
    const struct {
        qint32 number;
        const char *device;
    } cases[] = {{1, "/dev/ttyS0"},     {32, "/dev/ttyS31"},  {33, "/dev/ttyUSB0"},
                 {64, "/dev/ttyUSB31"}, {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"}};
    for (const auto &c : cases)
        EXPECT_EQ(TComPortsUsage::deviceForPortNumber(c.number), QLatin1String(c.device)) << c.number;
    // The entry text is parsed to 33 first, then mapped to its device.
    EXPECT_EQ(TComPortsUsage::deviceForEntry(QStringLiteral("COM 033")), QStringLiteral("/dev/ttyUSB0"));
}

TEST(PortNumbering, VirtualPortJoinsTheListAndOpensByNumber)
{
    ensureCoreApplication();
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // The virtual port gets a number after the family ranges, so 97 or more.
    TComPortsUsage::addVirtualPort(pty.slavePath());
    const qint32 number = TComPortsUsage::portNumberForDevice(pty.slavePath());
    EXPECT_GE(number, 97);
    EXPECT_EQ(TComPortsUsage::deviceForPortNumber(number), pty.slavePath());

    QStringList combo{QStringLiteral("old")};
    // The old content is replaced, and the entries come back in text order, which the zero-padded
    // numbers keep numeric.
    ASSERT_TRUE(fill_ComPortsCombo(combo));
    EXPECT_TRUE(combo.contains(TComPortsUsage::entryText(number))) << combo.join(u',').toStdString();
    EXPECT_FALSE(combo.contains(QStringLiteral("old")));
    QStringList sorted = combo;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(combo, sorted) << "entries in text order";

    // The window stores the number only; the connector finds the device from it.
    FakeOwner owner;
    TRS232Connector rs(&owner);
    // Only the number is given. openConnection finds the pseudo-terminal through the virtual port
    // list.
    rs.setPort(number);
    EXPECT_EQ(rs.openConnection(), 0);
    rs.closeConnection();
    TComPortsUsage::removeVirtualPort(pty.slavePath());
    // Once the port is removed, its device has no number.
    EXPECT_EQ(TComPortsUsage::portNumberForDevice(pty.slavePath()), -1);
}

TEST(PortNumbering, FillListNeedsAList)
{
    EXPECT_FALSE(TComPortsUsage().fill_List(nullptr));
}

TEST(OpenFailureHint, NamesTheReason)
{
    ensureCoreApplication();
    EXPECT_TRUE(describeOpenFailure(QStringLiteral("/dev/ttyUSB-none")).contains(QLatin1String("does not exist")));

    // Held by another program: a connector has the port open.
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    FakeOwner owner;
    owner.container->setRaiseMode(false);
    // While first holds the slave open, a second open of the same path fails, and the hint reports
    // it as held.
    TRS232Connector first(&owner);
    first.setPortPath(pty.slavePath());
    ASSERT_EQ(first.openConnection(), 0);
    TRS232Connector second(&owner);
    second.setPortPath(pty.slavePath());
    EXPECT_EQ(second.openConnection(), -1) << "the port is taken";
    EXPECT_TRUE(describeOpenFailure(pty.slavePath()).contains(QLatin1String("held by another program")))
        << describeOpenFailure(pty.slavePath()).toStdString();
}

// describeOpenFailure as an unprivileged user: directly, or in a child that
// drops root's rights (root may open any device).
QString hintAsUnprivilegedUser(const QString &device)
{
    // Not running as root: the check already runs without root's rights.
    if (::geteuid() != 0)
        return describeOpenFailure(device);
    int fds[2];
    if (::pipe(fds) != 0)
        return QString();
    // In the forked child, setgid has to come before setuid, because once root's uid is given up
    // the group can no longer be changed. If either call fails, nothing is written and an empty
    // hint comes back.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const QByteArray text = describeOpenFailure(device).toUtf8();
            // _exit skips the exit handlers and static destructors the child copied from the test
            // process.
            [[maybe_unused]] const ssize_t n = ::write(fds[1], text.constData(), size_t(text.size()));
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buf[512];
    ssize_t n = 0;
    // The parent closed its write end, so the read ends at end of file once the child has exited.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, n);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(text);
}

TEST(OpenFailureHint, PermissionNamesTheOwningGroup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder can be searched by everybody; the device itself only by its owner.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ExeGroup | QFileDevice::ExeOther);
    const QString dev = dir.filePath(QStringLiteral("ttyFAKE"));
    QFile f(dev);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // With no permission bits on the file, an unprivileged open fails, while the folder above
    // stays searchable by everyone.
    ASSERT_TRUE(QFile::setPermissions(dev, QFileDevice::Permissions()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dev).constData(), &st), 0);
    // The group that owns the file, which the hint has to name.
    const struct group *g = ::getgrgid(st.st_gid);
    ASSERT_NE(g, nullptr);

    const QString hint = hintAsUnprivilegedUser(dev);
    EXPECT_TRUE(hint.contains(QLatin1String("group that owns the serial devices"))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QString::fromLocal8Bit(g->gr_name))) << hint.toStdString();
}

TEST(QnctlPorts, ListsEntriesWithTheirDevices)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // qnctl with a pseudo-terminal as --port: each line of output must be "COM nnn", a tab, then a
    // device. The pseudo-terminal's line must be numbered 97 or more.
    const qntest::Outcome r =
        qntest::runQnctl({QStringLiteral("--port"), pty.slavePath(), QStringLiteral("ports")}, QString(), 20000);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    const QRegularExpression line(QStringLiteral("^COM \\d{3,}\\t\\S+$"));
    for (const QString &l : lines)
        EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
    const auto virtualLine =
        std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(u'\t' + pty.slavePath()); });
    ASSERT_NE(virtualLine, lines.end());
    EXPECT_GE(TComPortsUsage::calculate_FromText(*virtualLine), 97);
}

} // namespace
