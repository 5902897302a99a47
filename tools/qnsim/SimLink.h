// The line the virtual register listens on: a pseudo-terminal, a serial
// device or a TCP port. All of them live in the server's thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace qnsim {

class ISimLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ISimLink() override = default;

    virtual bool open(QString *error) = 0;
    virtual void close() = 0;
    // Queues bytes for the PC; never blocks.
    virtual void write(const QByteArray &bytes) = 0;
    // Hangs up the line at once (the PC sees the port fail) and gets ready
    // for the next connection; reopened() tells the new address.
    virtual void drop() = 0;
    // Where a PC connects: the slave path, the device path or "127.0.0.1:PORT".
    virtual QString address() const = 0;

Q_SIGNALS:
    void bytesReceived(const QByteArray &bytes);
    void reopened(const QString &address);
    void failed(const QString &message);
};

// linkPath: when not empty, a symbolic link kept pointing at the slave side.
std::unique_ptr<ISimLink> createPtyLink(const QString &linkPath);
std::unique_ptr<ISimLink> createSerialLink(const QString &device, int baud);
// port 0 picks a free port.
std::unique_ptr<ISimLink> createTcpLink(quint16 port);

} // namespace qnsim
