// TCP line on 127.0.0.1: one PC at a time; a new connection replaces the old one.
#include "qnsim/SimLink.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace qnsim {
namespace {

// Serves one PC through a Qt TCP server on the loopback address; only the socket of the latest
// connection is read or written.
class TTcpLink : public ISimLink {
public:
    explicit TTcpLink(quint16 port) : fPort(port) {}
    ~TTcpLink() override { close(); }

    bool open(QString *error) override
    {
        fServer = new QTcpServer(this);
        if (!fServer->listen(QHostAddress::LocalHost, fPort)) {
            if (error)
                *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(fPort).arg(fServer->errorString());
            // fServer is a QPointer, so after the delete it reads as null and address() falls back
            // to the configured port.
            delete fServer;
            return false;
        }
        QObject::connect(fServer, &QTcpServer::newConnection, this, [this] { accept(); });
        return true;
    }

    void close() override
    {
        if (fSocket)
            fSocket->abort();
        delete fSocket;
        delete fServer;
    }

    void write(const QByteArray &bytes) override
    {
        // Bytes written while no PC is connected are discarded, not kept for the next one.
        if (fSocket && fSocket->state() == QAbstractSocket::ConnectedState)
            fSocket->write(bytes);
    }

    void drop() override
    {
        if (fSocket) {
            fSocket->abort();
            fSocket->deleteLater();
        }
        Q_EMIT reopened(address());
    }

    QString address() const override
    {
        // serverPort() gives the port actually bound, which differs from fPort when fPort is 0 and
        // Qt picked a free port.
        return QStringLiteral("127.0.0.1:%1").arg(fServer ? fServer->serverPort() : fPort);
    }

private:
    void accept()
    {
        // Every pending connection is taken in turn; each one aborts the one before it, so after a
        // burst only the last remains.
        while (QTcpSocket *s = fServer->nextPendingConnection()) {
            if (fSocket) {
                fSocket->abort();
                fSocket->deleteLater();
            }
            fSocket = s;
            s->setParent(this);
            // Comparing s with fSocket stops a replaced socket's late data from reaching
            // bytesReceived.
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                if (s == fSocket)
                    Q_EMIT bytesReceived(s->readAll());
            });
            // A disconnected socket deletes itself; fSocket, a QPointer, then reads null.
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    quint16 fPort;
    QPointer<QTcpServer> fServer;
    QPointer<QTcpSocket> fSocket;
};

} // namespace

std::unique_ptr<ISimLink> createTcpLink(quint16 port)
{
    return std::make_unique<TTcpLink>(port);
}

} // namespace qnsim
