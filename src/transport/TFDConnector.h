// Common base of the serial and the TCP/IP connector: the operations the
// device engine calls, whatever the line.
#pragma once

#include "transport/IConnectorOwner.h"
#include "transport/TWaitControl.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TSniffer;
class TErrContainer;
class TFDMisc;

class TFDConnector : public QObject {
    Q_OBJECT
public:
    // owner: the component whose error container and utility component the
    // connector reports to (may be nullptr; every operation then fails its
    // component check). parent: the QObject that frees the connector.
    explicit TFDConnector(IConnectorOwner *owner, QObject *parent = nullptr);
    ~TFDConnector() override;

    IConnectorOwner *connectorOwner() const { return fOwner; }
    void setConnectorOwner(IConnectorOwner *owner) { fOwner = owner; }

    // Error code of the operation (0 success).
    virtual int openConnection() = 0;
    // 0 when the connection was closed now, -1 otherwise.
    virtual int closeConnection() = 0;
    virtual int clearIOBuffers() = 0;
    // The byte read, 0 when none arrived.
    virtual quint8 readByte() = 0;
    // True exactly when one byte arrived; bytesCount is then 1.
    virtual bool readByte(quint8 &b, quint32 &bytesCount) = 0;
    // Number of bytes read.
    virtual quint32 readBuffer(quint8 *buffer, quint32 buffLength) = 0;
    virtual bool writeByte(quint8 byteValue) = 0;
    // Number of bytes written.
    virtual quint32 writeBuffer(const quint8 *buffer, quint32 buffLength) = 0;

    virtual bool Active() const = 0;

    // The line's device has disappeared (adapter unplugged, virtual register
    // ended): a failure on it is not the register's.
    virtual bool deviceGone() const { return false; }

    // Why the last openConnection failed once the line was open: the code and
    // message that the identification ended with (a timeout for a register that
    // does not answer, the register's own code for a refusal). 0 and empty when
    // the last open did not fail there.
    int identificationFailureCode() const { return fIdentificationCode; }
    QString identificationFailureMessage() const { return fIdentificationMessage; }

    // Longest time one readByte may wait when nothing comes, and one write of
    // count bytes may take, milliseconds (a timeout of 0 stands for the
    // default). The device component adds them up into a command's deadline.
    virtual quint32 readTimeLimitMs() const = 0;
    virtual quint32 writeTimeLimitMs(quint32 count) const = 0;

    // The engine's overall deadline for one answer byte.
    bool exitByTime() const { return fExitByTime; }
    void setExitByTime(bool v) { fExitByTime = v; }
    quint32 exitByTimeValue() const { return fExitByTimeValue; }
    void setExitByTimeValue(quint32 v) { fExitByTimeValue = v; }

    // The traffic recorder. The connector creates and owns one; assigning
    // another one only stores the reference (the own one stays alive and is
    // used again when the assigned one is destroyed).
    TSniffer *Sniffer() const;
    void setSniffer(TSniffer *sniffer);

    // What bounds this connector's waits besides its timeouts: a stop request
    // and the running command's deadline. The connector has one of its own;
    // the device component hands both connectors its own instead (nullptr
    // goes back to the connector's own).
    TWaitControl *waitControl() const { return fWait ? fWait : &fOwnWait; }
    void setWaitControl(TWaitControl *wait) { fWait = wait; }

protected:
    TErrContainer *errContainer() const;
    TFDMisc *misc() const;
    // Container and utility component present: 0; otherwise the plain message
    // box and -33017 (no container) or -33016 (no utility component).
    int check_Components();
    // Sets the container's code when there is a container.
    void setCode(int code);
    int code() const;
    bool raiseMode() const;
    // Appends the container's current message with date and time to the
    // sniffer's log when file logging is on.
    void logLastError();
    void logLine(const QString &text, bool withDateTime = true);
    // Throws EFDException carrying the container's message when the code is
    // not 0 and RaiseMode is on.
    void raiseIfFailed();
    void raiseAlways();
    // Hex recording of the traffic while the sniffer is active.
    void recordToDevice(const quint8 *bytes, quint32 count);
    void recordFromDevice(const quint8 *bytes, quint32 count);
    // An operation found the line closed: logs the container's current message
    // (or the given one) and raises it in raise mode. Returns false.
    bool reportNotActive(const QString &message = QString());
    // After a connection: when the owner asks for it, waits delayMs and reads
    // the identification; 0 on success or when not asked, -3 when it failed
    // (its own code and message are kept as the identification failure).
    int identifyAfterConnect(int delayMs = 0);
    // Start of an open: forgets the previous identification failure.
    void clearIdentificationFailure();
    // Sleeps ms milliseconds in slices, ending early on a stop request.
    void sleepStoppable(qint64 ms) const;

    enum class TDirection { FromDevice, ToDevice };
    // The course of one transfer of count bytes at bytes: the code is -10 until
    // move() (called only with a buffer, returning the count it moved) moved
    // them all, then 0 and the bytes go to the sniffer. A closed line, an
    // exception and, with logShort, a short transfer log the container's
    // message; a failure raises in raise mode. Returns the count moved.
    template <class Move>
    quint32 transfer(TDirection direction, const quint8 *bytes, quint32 count, bool logShort, Move move)
    {
        setCode(-10);
        if (!Active()) {
            reportNotActive();
            return 0;
        }
        quint32 moved = 0;
        try {
            moved = bytes ? quint32(move()) : 0;
            if (bytes && moved == count) {
                setCode(0);
                if (direction == TDirection::FromDevice)
                    recordFromDevice(bytes, moved);
                else
                    recordToDevice(bytes, moved);
            } else if (logShort) {
                logLastError();
            }
        } catch (...) {
            setCode(-10);
            logLastError();
        }
        raiseIfFailed();
        return moved;
    }

    bool fExitByTime = true;
    quint32 fExitByTimeValue = 1000;

private:
    IConnectorOwner *fOwner = nullptr;
    int fIdentificationCode = 0;
    QString fIdentificationMessage;
    TSniffer *fOwnSniffer = nullptr;
    QPointer<TSniffer> fSniffer;
    TWaitControl *fWait = nullptr;
    mutable TWaitControl fOwnWait;
};
