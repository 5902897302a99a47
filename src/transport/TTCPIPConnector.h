// TCP/IP connector: the serial connector's twin over a TCP connection to a
// device that listens on a host and port.
#pragma once

#include "transport/TFDConnector.h"

#include <QDeadlineTimer>

class QTcpSocket;

class TTCPIPConnector : public TFDConnector {
    Q_OBJECT
public:
    explicit TTCPIPConnector(IConnectorOwner *owner, QObject *parent = nullptr);
    ~TTCPIPConnector() override; // clears the input and disconnects when connected

    // Copies Address, port, exitByTime and exitByTimeValue (not the sniffer).
    void Assign(const TTCPIPConnector &source);

    int openConnection() override;
    int closeConnection() override;
    int clearIOBuffers() override;
    // Waits up to 1000 ms for data on the socket; true when data is there.
    bool check_Readable();
    quint8 readByte() override;
    bool readByte(quint8 &b, quint32 &bytesCount) override;
    quint32 readBuffer(quint8 *buffer, quint32 buffLength) override;
    bool writeByte(quint8 byteValue) override;
    quint32 writeBuffer(const quint8 *buffer, quint32 buffLength) override;
    bool Active() const override;
    quint32 readTimeLimitMs() const override;
    quint32 writeTimeLimitMs(quint32 count) const override;

    // Host and port; changes are ignored while connected.
    QString Address() const { return fAddress; }
    void setAddress(const QString &v);
    quint16 port() const { return fPort; }
    void setPort(quint16 v);

    // Read timeout of one byte, milliseconds (1000; 0 or less stands for 1000).
    int readTimeout() const { return fReadTimeout; }
    void setReadTimeout(int ms) { fReadTimeout = ms; }
    // Time to wait for the connection to be established, milliseconds.
    int connectTimeout() const { return fConnectTimeout; }
    void setConnectTimeout(int ms) { fConnectTimeout = ms; }
    // Wait between connecting and the identification, milliseconds (1800).
    int identifyDelay() const { return fIdentifyDelay; }
    void setIdentifyDelay(int ms) { fIdentifyDelay = ms; }

private:
    int connectStep();
    int disconnectStep();
    // Prologue shared by the operations: component check; false when it failed.
    bool checkAll();
    bool readOne(quint8 &b);
    // Waits for a byte within the read timeout, in slices that see a stop.
    bool waitReadable();
    // Waits until the socket took every byte; false when the deadline passed first.
    bool flushWithin(QDeadlineTimer deadline);

    QTcpSocket *fSocket = nullptr;
    QString fAddress = QStringLiteral("127.0.0.1");
    quint16 fPort = 59000;
    int fReadTimeout = 1000;
    int fConnectTimeout = 5000;
    int fIdentifyDelay = 1800;
};
