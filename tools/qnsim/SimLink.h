// The line the virtual register listens on: a pseudo-terminal, a serial
// device or a TCP port. Links are plain descriptors served by the server's
// poll loop, so the simulator needs no Qt event loop (and no QCoreApplication).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct pollfd;

namespace qnsim {

class ISimLink {
public:
    virtual ~ISimLink() = default;

    virtual bool open(QString *error) = 0;
    virtual void close() = 0;
    // Queues bytes for the PC; never blocks.
    virtual void write(const QByteArray &bytes) = 0;
    // Hangs up the line (the PC sees the port fail) and gets ready for the
    // next connection; false with error when no new line could be opened.
    // ready(address) runs once the new line is open, before the old one is
    // hung up, so that a PC seeing the failure already finds the new address.
    virtual bool drop(QString *error, const std::function<void(const QString &)> &ready) = 0;
    // Where a PC connects: the slave path, the device path, "127.0.0.1:PORT"
    // or "[::1]:PORT".
    virtual QString address() const = 0;

    // Poll integration: append the descriptors to watch, then handle what poll
    // reported for them; bytes from the PC are appended to received.
    virtual void collect(std::vector<pollfd> &fds) const = 0;
    virtual void service(const std::vector<pollfd> &fds, QByteArray &received) = 0;
    // Why the line stopped working (a pulled serial adapter); empty while it works.
    // The link stops watching a failed descriptor, so the loop does not spin.
    virtual QString failure() const { return {}; }
};

// linkPath: when not empty, a symbolic link kept pointing at the slave side.
std::unique_ptr<ISimLink> createPtyLink(const QString &linkPath);
std::unique_ptr<ISimLink> createSerialLink(const QString &device, int baud);
// host: a numeric IPv4 or IPv6 address; port 0 picks a free port.
std::unique_ptr<ISimLink> createTcpLink(const QString &host, quint16 port);

} // namespace qnsim
