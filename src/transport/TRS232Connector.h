// Serial connector: opens a serial port, configures it, moves bytes and
// reports every outcome through the owner's error container.
#pragma once

#include "transport/TFDConnector.h"

#include <QDeadlineTimer>

class QSerialPort;

// The five line timeouts in milliseconds, in the order the port takes them.
struct TCommTimeouts {
    quint32 ReadIntervalTimeout = 3000;         // longest pause between two bytes of one read
    quint32 ReadTotalTimeoutMultiplier = 0;     // per requested byte
    quint32 ReadTotalTimeoutConstant = 3200;    // added once per read
    quint32 WriteTotalTimeoutMultiplier = 3000; // per byte written
    quint32 WriteTotalTimeoutConstant = 3000;   // added once per write
    bool operator==(const TCommTimeouts &) const = default;
};

// Port state written at open: the fields of the platform's device-control block
// that this connector sets or reports.
struct TDCB {
    quint32 DCBlength = 0;
    quint32 BaudRate = 0;
    quint32 Flags = 0;
    quint16 wReserved = 0;
    quint16 XonLim = 0;
    quint16 XoffLim = 0;
    quint8 ByteSize = 0;
    quint8 Parity = 0;
    quint8 StopBits = 0;
    char XonChar = 0;
    char XoffChar = 0;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    quint16 wReserved1 = 0;
};

class TRS232Connector : public TFDConnector {
    Q_OBJECT
public:
    explicit TRS232Connector(IConnectorOwner *owner, QObject *parent = nullptr);
    ~TRS232Connector() override; // closes an open port

    // Copies baudRate, port, portPath, byteSize, parity, stopBits, exitByTime,
    // exitByTimeValue and the Sniffer reference.
    void Assign(const TRS232Connector &source);

    // A failure after the port was opened (configuration, identification)
    // closes it again; the identification's own cause is kept (see
    // identificationFailureCode).
    int openConnection() override;
    int closeConnection() override;
    int clearIOBuffers() override;
    quint8 readByte() override;
    bool readByte(quint8 &b, quint32 &bytesCount) override;
    quint32 readBuffer(quint8 *buffer, quint32 buffLength) override;
    bool writeByte(quint8 byteValue) override;
    quint32 writeBuffer(const quint8 *buffer, quint32 buffLength) override;
    bool Active() const override;
    // The device path no longer exists.
    bool deviceGone() const override;

    int set_DTRState(bool newStateValue);
    int set_RTSState(bool newStateValue);
    // Stores the five values only; they take effect at the next open.
    void init_TimeoutValues(quint32 new_ReadIntervalTimeout, quint32 new_ReadTotalTimeoutMultiplier,
                            quint32 new_ReadTotalTimeoutConstant, quint32 new_WriteTotalTimeoutMultiplier,
                            quint32 new_WriteTotalTimeoutConstant);
    // Stores the five values and applies them to the open port.
    int set_TimeoutValues(quint32 new_ReadIntervalTimeout, quint32 new_ReadTotalTimeoutMultiplier,
                          quint32 new_ReadTotalTimeoutConstant, quint32 new_WriteTotalTimeoutMultiplier,
                          quint32 new_WriteTotalTimeoutConstant);

    // Published properties.
    qint32 baudRate() const { return fBaudRate; }
    void setBaudRate(qint32 v) { fBaudRate = v; }
    // COM port number; opens "\\.\COMn" on Windows and the device that the port
    // discovery maps to the number elsewhere.
    qint32 port() const { return fPort; }
    void setPort(qint32 v) { fPort = v; }
    // Device path (e.g. /dev/ttyUSB0, /dev/pts/7); when not empty it wins over port.
    QString portPath() const { return fPortPath; }
    void setPortPath(const QString &v) { fPortPath = v; }
    quint8 byteSize() const { return fByteSize; }
    void setByteSize(quint8 v) { fByteSize = v; }
    // 0 none, 1 odd, 2 even, 3 mark, 4 space.
    quint8 parity() const { return fParity; }
    void setParity(quint8 v) { fParity = v; }
    // 0 one, 1 one and a half, 2 two.
    quint8 stopBits() const { return fStopBits; }
    void setStopBits(quint8 v) { fStopBits = v; }

    // Public, not stored.
    bool setDCBInOpenMethod() const { return fSetDCBInOpenMethod; }
    void setSetDCBInOpenMethod(bool v) { fSetDCBInOpenMethod = v; }
    bool setDTRToFalseInOpenComPort() const { return fSetDTRToFalseInOpenComPort; }
    void setSetDTRToFalseInOpenComPort(bool v) { fSetDTRToFalseInOpenComPort = v; }
    bool setRTSToFalseInOpenComPort() const { return fSetRTSToFalseInOpenComPort; }
    void setSetRTSToFalseInOpenComPort(bool v) { fSetRTSToFalseInOpenComPort = v; }
    TCommTimeouts commTimeouts() const { return fCommTimeouts; }
    void setCommTimeouts(const TCommTimeouts &v) { fCommTimeouts = v; }
    const TDCB &DCB() const { return fDCB; }
    // The native descriptor/handle of the open port; -1 when closed.
    qintptr handle() const;
    bool dtr_State() const { return fDtrState; }
    bool rts_State() const { return fRtsState; }

    // The device that open uses: portPath when set, otherwise the port number's device.
    QString deviceName() const;

    quint32 readTimeLimitMs() const override;
    quint32 writeTimeLimitMs(quint32 count) const override;

private:
    // Closes the port without touching the error code (after a failed open).
    void closeQuietly();
    int create_Handle();
    int read_DCB();
    int build_DCB();
    int write_DCB();
    int applyTimeouts();
    // set_DTRState and set_RTSState: sets one control line of the open port.
    int setControlLine(bool (QSerialPort::*setLine)(bool), bool newStateValue, bool &state);
    // Reads up to count bytes within the read timeouts; returns the count read.
    quint32 readRaw(quint8 *buffer, quint32 count);
    // Writes count bytes within the write timeouts; returns the count written.
    quint32 writeRaw(const quint8 *buffer, quint32 count);

    QSerialPort *fPortImpl = nullptr;
    TCommTimeouts fCommTimeouts;
    TDCB fDCB;
    quint8 fStopBits = 0;
    quint8 fParity = 0;
    quint8 fByteSize = 8;
    qint32 fPort = 1;
    QString fPortPath;
    qint32 fBaudRate = 115200;
    bool fDtrState = false;
    bool fRtsState = false;
    bool fSetDCBInOpenMethod = true;
    bool fSetDTRToFalseInOpenComPort = true;
    bool fSetRTSToFalseInOpenComPort = true;
};
