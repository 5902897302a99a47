// Pseudo-terminal and serial device lines (POSIX).
#include "qnsim/SimLink.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qnsim {
namespace {

QString errnoText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Common part: reads and writes one non-blocking descriptor through notifiers.
class TFdLink : public ISimLink {
public:
    ~TFdLink() override { closeFd(); }

    void write(const QByteArray &bytes) override
    {
        if (fFd < 0)
            return;
        fPending += bytes;
        flush();
    }

protected:
    void attach(int fd)
    {
        fFd = fd;
        fReader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(fReader.get(), &QSocketNotifier::activated, this, [this] { readAvailable(); });
        fWriter = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        fWriter->setEnabled(false);
        QObject::connect(fWriter.get(), &QSocketNotifier::activated, this, [this] { flush(); });
    }

    void closeFd()
    {
        fReader.reset();
        fWriter.reset();
        if (fFd >= 0)
            ::close(fFd);
        fFd = -1;
        fPending.clear();
    }

    // The peer is gone for good (EIO on a pty without our slave, a pulled adapter).
    virtual void lost(const QString &why) { Q_EMIT failed(why); }

    int fFd = -1;

private:
    void readAvailable()
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fFd, buf, sizeof buf);
            if (n > 0) {
                Q_EMIT bytesReceived(QByteArray(buf, int(n)));
                if (fFd < 0)
                    return; // a handler dropped the line
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            fReader->setEnabled(false);
            lost(n == 0 ? QStringLiteral("line closed") : errnoText("read"));
            return;
        }
    }

    void flush()
    {
        while (!fPending.isEmpty() && fFd >= 0) {
            const ssize_t n = ::write(fFd, fPending.constData(), size_t(fPending.size()));
            if (n > 0) {
                fPending.remove(0, int(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            fPending.clear();
            break;
        }
        if (fWriter)
            fWriter->setEnabled(!fPending.isEmpty());
    }

    std::unique_ptr<QSocketNotifier> fReader;
    std::unique_ptr<QSocketNotifier> fWriter;
    QByteArray fPending;
};

bool makeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

class TPtyLink : public TFdLink {
public:
    explicit TPtyLink(QString linkPath) : fLinkPath(std::move(linkPath)) {}
    ~TPtyLink() override { close(); }

    bool open(QString *error) override
    {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0)
            return fail(error, errnoText("posix_openpt"));
        if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            ::close(master);
            return fail(error, errnoText("unlockpt"));
        }
        char name[256] = {};
        if (::ptsname_r(master, name, sizeof name) != 0) {
            ::close(master);
            return fail(error, errnoText("ptsname"));
        }
        // Keep one descriptor of the slave side open: without it the master
        // reports a hang-up whenever no PC has the port open.
        const int slave = ::open(name, O_RDWR | O_NOCTTY);
        if (slave < 0 || !makeRaw(slave)) {
            if (slave >= 0)
                ::close(slave);
            ::close(master);
            return fail(error, errnoText("open slave"));
        }
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        fSlave = slave;
        fPath = QString::fromLocal8Bit(name);
        attach(master);
        if (!fLinkPath.isEmpty()) {
            QFile::remove(fLinkPath);
            if (::symlink(name, QFile::encodeName(fLinkPath).constData()) != 0) {
                const QString why = errnoText("symlink");
                close();
                return fail(error, QStringLiteral("cannot link %1: %2").arg(fLinkPath, why));
            }
        }
        return true;
    }

    void close() override
    {
        closeFd();
        if (fSlave >= 0)
            ::close(fSlave);
        fSlave = -1;
        if (!fLinkPath.isEmpty() && !fPath.isEmpty() && QFile::symLinkTarget(fLinkPath) == fPath)
            QFile::remove(fLinkPath);
    }

    void drop() override
    {
        close();
        QString why;
        if (open(&why))
            Q_EMIT reopened(fPath);
        else
            Q_EMIT failed(why);
    }

    QString address() const override { return fPath; }

private:
    static bool fail(QString *error, const QString &why)
    {
        if (error)
            *error = why;
        return false;
    }

    QString fLinkPath;
    QString fPath;
    int fSlave = -1;
};

speed_t speedFor(int baud)
{
    struct Rate {
        int baud;
        speed_t speed;
    };
    static constexpr Rate kRates[] = {{1200, B1200},   {2400, B2400},     {4800, B4800},
                                      {9600, B9600},   {19200, B19200},   {38400, B38400},
                                      {57600, B57600}, {115200, B115200}, {230400, B230400}};
    for (const Rate &r : kRates)
        if (r.baud == baud)
            return r.speed;
    return 0;
}

class TSerialLink : public TFdLink {
public:
    TSerialLink(QString device, int baud) : fDevice(std::move(device)), fBaud(baud) {}
    ~TSerialLink() override { close(); }

    bool open(QString *error) override
    {
        const speed_t speed = speedFor(fBaud);
        if (speed == 0) {
            if (error)
                *error = QStringLiteral("unsupported baud rate %1").arg(fBaud);
            return false;
        }
        const int fd = ::open(QFile::encodeName(fDevice).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (error)
                *error =
                    QStringLiteral("cannot open %1: %2").arg(fDevice, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        termios t{};
        if (::tcgetattr(fd, &t) != 0) {
            if (error)
                *error = QStringLiteral("%1 is not a serial device").arg(fDevice);
            ::close(fd);
            return false;
        }
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        ::tcsetattr(fd, TCSANOW, &t);
        ::tcflush(fd, TCIOFLUSH);
        attach(fd);
        return true;
    }

    void close() override { closeFd(); }

    void drop() override
    {
        close();
        QString why;
        if (open(&why))
            Q_EMIT reopened(fDevice);
        else
            Q_EMIT failed(why);
    }

    QString address() const override { return fDevice; }

private:
    QString fDevice;
    int fBaud;
};

} // namespace

std::unique_ptr<ISimLink> createPtyLink(const QString &linkPath)
{
    return std::make_unique<TPtyLink>(linkPath);
}

std::unique_ptr<ISimLink> createSerialLink(const QString &device, int baud)
{
    return std::make_unique<TSerialLink>(device, baud);
}

} // namespace qnsim
