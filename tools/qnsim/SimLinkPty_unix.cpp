// Pseudo-terminal and serial device lines (POSIX).
#include "qnsim/SimLink.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace qnsim {
namespace {

// Reads errno at the call, so callers build the text before any cleanup call that may change
// errno, as openPty does before closing the master.
QString errnoText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Returns false so that callers can return fail(...) directly.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Common part: one non-blocking descriptor with a queue of bytes to write.
class TFdLink : public ISimLink {
public:
    // Bytes for a closed link are dropped. Otherwise as many as the descriptor accepts go out now,
    // and the rest wait in fPending for POLLOUT.
    void write(const QByteArray &bytes) override
    {
        if (fFd < 0)
            return;
        fPending += bytes;
        flush();
    }

    // POLLOUT is requested only while bytes wait, so poll does not wake on an idle writable
    // descriptor. A closed descriptor adds nothing, which is how a failed line stops being
    // watched.
    void collect(std::vector<pollfd> &fds) const override
    {
        if (fFd >= 0)
            fds.push_back({fFd, short(POLLIN | (fPending.isEmpty() ? 0 : POLLOUT)), 0});
    }

    void service(const std::vector<pollfd> &fds, QByteArray &received) override
    {
        for (const pollfd &p : fds) {
            if (p.fd != fFd || fFd < 0 || p.revents == 0)
                continue;
            // Hang-up and error also go through read, which then records end of file or the error
            // in fFailure before the descriptor is closed.
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && !readAvailable(received)) {
                closeFd();
                return;
            }
            if (p.revents & POLLOUT)
                flush();
        }
    }

    QString failure() const override { return fFailure; }

protected:
    ~TFdLink() override = default;

    void closeFd()
    {
        const int fd = detachFd();
        if (fd >= 0)
            ::close(fd);
    }

    // Stops serving the descriptor and hands it over without closing it.
    int detachFd()
    {
        const int fd = fFd;
        fFd = -1;
        // Queued bytes of the old line are discarded rather than sent to a replacement line.
        fPending.clear();
        return fd;
    }

    int fFd = -1;
    QString fFailure;

private:
    // False when the line is gone for good.
    bool readAvailable(QByteArray &received)
    {
        char buf[4096];
        // The descriptor is non-blocking, so reading continues until EAGAIN shows it is empty.
        for (;;) {
            const ssize_t n = ::read(fFd, buf, sizeof buf);
            if (n > 0) {
                received.append(buf, int(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return true;
            // End of file or EIO: the device went away (our pty keeps its
            // slave open, so there this does not happen).
            fFailure = n == 0 ? QStringLiteral("end of file on the line") : errnoText("read");
            return false;
        }
    }

    // A partial write removes only the accepted prefix; EAGAIN leaves the rest for the next
    // POLLOUT.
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
            if (n < 0 && errno != EAGAIN)
                fPending.clear(); // the line is gone; the bytes cannot be delivered
            break;
        }
    }

    QByteArray fPending;
};

// Raw mode passes bytes unchanged, with no echo, line editing or translation. CLOCAL ignores the
// modem lines and CREAD enables the receiver. VMIN 1 with VTIME 0 lets a read return as soon as
// one byte arrives.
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

    // If the symbolic link cannot be set, the new pseudo-terminal is closed again.
    bool open(QString *error) override
    {
        int master = -1, slave = -1;
        QString path;
        if (!openPty(master, slave, path, error))
            return false;
        use(master, slave, path);
        if (!relink(error)) {
            close();
            return false;
        }
        return true;
    }

    void close() override
    {
        closeFd();
        if (fSlave >= 0)
            ::close(fSlave);
        fSlave = -1;
        // The link is removed only while it still points at this slave, so a link retargeted
        // elsewhere is kept.
        if (!fLinkPath.isEmpty() && !fPath.isEmpty() && QFile::symLinkTarget(fLinkPath) == fPath)
            QFile::remove(fLinkPath);
    }

    // The new pseudo-terminal is ready (and the link moved) before the old one
    // closes, so a PC that sees the line fail finds the new path at once.
    bool drop(QString *error, const std::function<void(const QString &)> &ready) override
    {
        // When no new pseudo-terminal opens, the old one is closed too and false is returned.
        // Otherwise ready runs after the link moves and before the old pair closes. A relink
        // failure still returns false, even though the new line is open and announced.
        int master = -1, slave = -1;
        QString path;
        if (!openPty(master, slave, path, error)) {
            close();
            return false;
        }
        const int oldMaster = detachFd();
        const int oldSlave = fSlave;
        use(master, slave, path);
        const bool linked = relink(error);
        ready(fPath);
        if (oldMaster >= 0)
            ::close(oldMaster);
        if (oldSlave >= 0)
            ::close(oldSlave);
        return linked;
    }

    QString address() const override { return fPath; }

private:
    // Every failure path closes what was opened before it. Only the master is made non-blocking,
    // since only it is polled. Close-on-exec keeps child processes from holding either side.
    static bool openPty(int &master, int &slave, QString &path, QString *error)
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0)
            return fail(error, errnoText("posix_openpt"));
        char name[256] = {};
        if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
            const QString why = errnoText("pseudo-terminal");
            ::close(master);
            return fail(error, why);
        }
        // Keep one descriptor of the slave side open: without it the master
        // reports a hang-up whenever no PC has the port open.
        slave = ::open(name, O_RDWR | O_NOCTTY);
        if (slave < 0 || !makeRaw(slave)) {
            const QString why = errnoText("open slave");
            if (slave >= 0)
                ::close(slave);
            ::close(master);
            return fail(error, why);
        }
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        path = QString::fromLocal8Bit(name);
        return true;
    }

    void use(int master, int slave, const QString &path)
    {
        fFd = master;
        fSlave = slave;
        fPath = path;
    }

    // Points the link at the current slave, replacing an older link in one step.
    bool relink(QString *error)
    {
        if (fLinkPath.isEmpty())
            return true;
        const QByteArray target = QFile::encodeName(fPath);
        const QByteArray link = QFile::encodeName(fLinkPath);
        // The new link is made under a temporary name and renamed over the old one, so the path
        // always names either the old or the new slave. A stale temporary is removed first so that
        // symlink can create it.
        const QByteArray temp = link + ".new";
        ::unlink(temp.constData());
        if (::symlink(target.constData(), temp.constData()) != 0 || ::rename(temp.constData(), link.constData()) != 0) {
            const QString why = errnoText("symlink");
            ::unlink(temp.constData());
            return fail(error, QStringLiteral("cannot link %1: %2").arg(fLinkPath, why));
        }
        return true;
    }

    QString fLinkPath;
    QString fPath;
    int fSlave = -1;
};

// Unlisted rates yield 0, which open reports as unsupported.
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
        if (speed == 0)
            return fail(error, QStringLiteral("unsupported baud rate %1").arg(fBaud));
        // Opened non-blocking, so neither the open nor later reads wait on the line.
        const int fd = ::open(QFile::encodeName(fDevice).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return fail(error, QStringLiteral("cannot open %1: %2").arg(fDevice, errnoText("open")));
        termios t{};
        // tcgetattr fails on a descriptor that is not a terminal.
        if (::tcgetattr(fd, &t) != 0) {
            ::close(fd);
            return fail(error, QStringLiteral("%1 is not a serial device").arg(fDevice));
        }
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        // Raw eight-bit data with one stop bit, no parity and no hardware flow control.
        t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        ::tcsetattr(fd, TCSANOW, &t);
        ::tcflush(fd, TCIOFLUSH);
        // Stale bytes in both directions are flushed before use, and fFailure is cleared so a
        // reopened link reports that it works.
        fFd = fd;
        fFailure.clear();
        return true;
    }

    void close() override { closeFd(); }

    // The same device is closed and reopened; ready runs with its path even when reopening failed.
    bool drop(QString *error, const std::function<void(const QString &)> &ready) override
    {
        close();
        const bool ok = open(error);
        ready(fDevice);
        return ok;
    }

    QString address() const override { return fDevice; }

private:
    QString fDevice;
    int fBaud;
};

} // namespace

// The link is returned unopened, so open must succeed before it is used.
std::unique_ptr<ISimLink> createPtyLink(const QString &linkPath)
{
    return std::make_unique<TPtyLink>(linkPath);
}

std::unique_ptr<ISimLink> createSerialLink(const QString &device, int baud)
{
    return std::make_unique<TSerialLink>(device, baud);
}

} // namespace qnsim
