// TCP line on one address (127.0.0.1 unless given; IPv6 too): one PC at a
// time; a new connection replaces the old one.
#include "qnsim/SimLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qnsim {
namespace {

// Holds a listening socket and at most one client socket, both non-blocking and driven by the
// caller's poll loop through collect() and service(); answer bytes the kernel has not yet taken
// wait in fPending.
class TTcpLink : public ISimLink {
public:
    TTcpLink(const QString &host, quint16 port) : fHost(host), fPort(port) {}
    ~TTcpLink() override { close(); }

    bool open(QString *error) override
    {
        sockaddr_storage addr{};
        socklen_t len = 0;
        const QByteArray host = fHost.toLatin1();
        auto *v4 = reinterpret_cast<sockaddr_in *>(&addr);
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&addr);
        // The host must be a numeric literal, tried as IPv4 first and then as IPv6, with no name
        // lookup: "::1" fails the first test and passes the second.
        if (::inet_pton(AF_INET, host.constData(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(fPort);
            len = sizeof *v4;
        } else if (::inet_pton(AF_INET6, host.constData(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(fPort);
            len = sizeof *v6;
            fIpv6 = true;
        } else {
            if (error)
                *error = QStringLiteral("not an IPv4 or IPv6 address: %1").arg(fHost);
            return false;
        }
        fListen = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        // SO_REUSEADDR lets a restarted simulator bind the same port while old connections still
        // linger in TIME_WAIT.
        if (fListen >= 0)
            ::setsockopt(fListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // getsockname rewrites addr with the bound address, so when fPort is 0 the port the kernel
        // chose can be read back.
        if (fListen < 0 || ::bind(fListen, reinterpret_cast<sockaddr *>(&addr), len) != 0 ||
            ::listen(fListen, 4) != 0 || ::getsockname(fListen, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
            if (error)
                *error = QStringLiteral("cannot listen on %1: %2")
                             .arg(address(), QString::fromLocal8Bit(std::strerror(errno)));
            close();
            return false;
        }
        // Example: with fPort 0 and a kernel-chosen port of 40123, fPort becomes 40123 and
        // address() reports it.
        fPort = ntohs(fIpv6 ? v6->sin6_port : v4->sin_port);
        return true;
    }

    void close() override
    {
        closeClient();
        if (fListen >= 0)
            ::close(fListen);
        fListen = -1;
    }

    void write(const QByteArray &bytes) override
    {
        // Without a client, bytes are discarded rather than kept for the next PC.
        if (fClient < 0)
            return;
        fPending += bytes;
        flush();
    }

    bool drop(QString *, const std::function<void(const QString &)> &ready) override
    {
        // The listening socket stays open, so the address passed to ready is unchanged and the
        // next PC can connect at once.
        ready(address());
        closeClient();
        return true;
    }

    QString address() const override
    {
        return (fIpv6 ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2")).arg(fHost).arg(fPort);
    }

    void collect(std::vector<pollfd> &fds) const override
    {
        if (fListen >= 0)
            fds.push_back({fListen, POLLIN, 0});
        if (fClient >= 0)
            fds.push_back({fClient, short(POLLIN | (fPending.isEmpty() ? 0 : POLLOUT)), 0});
    }

    void service(const std::vector<pollfd> &fds, QByteArray &received) override
    {
        for (const pollfd &p : fds) {
            if (p.revents == 0)
                continue;
            // fds also holds entries not owned by this link, such as the wake pipe, so each entry
            // is matched by its fd.
            if (p.fd == fListen && fListen >= 0) {
                const int s = ::accept4(fListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (s >= 0) {
                    // A second PC replaces the first, and the first one's unsent bytes are
                    // discarded.
                    closeClient();
                    fClient = s;
                }
            } else if (p.fd == fClient && fClient >= 0) {
                // POLLHUP and POLLERR also lead here, where recv returns 0 or an error and closes
                // the client.
                if (p.revents & (POLLIN | POLLHUP | POLLERR))
                    readAvailable(received);
                // fClient is checked again because readAvailable may just have closed it.
                if (fClient >= 0 && (p.revents & POLLOUT))
                    flush();
            }
        }
    }

private:
    void closeClient()
    {
        if (fClient >= 0)
            ::close(fClient);
        fClient = -1;
        fPending.clear();
    }

    void readAvailable(QByteArray &received)
    {
        char buf[4096];
        // Reads until EAGAIN so one wake-up drains everything buffered; EINTR simply retries.
        for (;;) {
            const ssize_t n = ::recv(fClient, buf, sizeof buf, 0);
            if (n > 0) {
                received.append(buf, int(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (n < 0 && errno != EAGAIN))
                closeClient(); // the PC went away
            return;
        }
    }

    void flush()
    {
        while (!fPending.isEmpty() && fClient >= 0) {
            // MSG_NOSIGNAL makes a send to a PC that hung up fail with EPIPE instead of raising
            // SIGPIPE; the error branch then closes the client.
            const ssize_t n = ::send(fClient, fPending.constData(), size_t(fPending.size()), MSG_NOSIGNAL);
            if (n > 0) {
                fPending.remove(0, int(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                closeClient();
            // On EAGAIN the rest stays in fPending; collect() then asks for POLLOUT, and service()
            // resumes the flush.
            break;
        }
    }

    QString fHost;
    quint16 fPort;
    bool fIpv6 = false;
    int fListen = -1;
    int fClient = -1;
    QByteArray fPending;
};

} // namespace

std::unique_ptr<ISimLink> createTcpLink(const QString &host, quint16 port)
{
    return std::make_unique<TTcpLink>(host, port);
}

} // namespace qnsim
