// What differs from one register model to another: code pages, device kind and
// country, transports, sales limits, the low-level protocol description with
// the status table, the identification read with command 90, the command
// descriptions and the parameter code registry. Published by the device
// component as dd.
#pragma once

#include "fd/FDCommon.h"
#include "fd/TFPStatuses.h"

#include <QObject>
#include <QString>

#include <memory>

class TCustomCommands; // command descriptions
class TPCR;            // parameter code registry
class TFiscalDevice;

class TSignificantDigitsCount {
public:
    int rowQuantity() const { return fRowQuantity; }
    void setRowQuantity(int v) { fRowQuantity = v; }
    int maxDaySum() const { return fMaxDaySum; }
    void setMaxDaySum(int v) { fMaxDaySum = v; }
    int maxSaleSum() const { return fMaxSaleSum; }
    void setMaxSaleSum(int v) { fMaxSaleSum = v; }
    int maxSinglePrice() const { return fMaxSinglePrice; }
    void setMaxSinglePrice(int v) { fMaxSinglePrice = v; }
    int maxRowPrice() const { return fMaxRowPrice; }
    void setMaxRowPrice(int v) { fMaxRowPrice = v; }
    int maxRowPriceWithCorrection() const { return fMaxRowPriceWithCorrection; }
    void setMaxRowPriceWithCorrection(int v) { fMaxRowPriceWithCorrection = v; }
    int maxInOutSum() const { return fMaxInOutSum; }
    void setMaxInOutSum(int v) { fMaxInOutSum = v; }
    int maxSubtotalSum() const { return fMaxSubtotalSum; }
    void setMaxSubtotalSum(int v) { fMaxSubtotalSum = v; }
    int maxSubtotalWithCorrection() const { return fMaxSubtotalWithCorrection; }
    void setMaxSubtotalWithCorrection(int v) { fMaxSubtotalWithCorrection = v; }
    void Assign(const TSignificantDigitsCount &s) { *this = s; }

private:
    int fRowQuantity = 8;
    int fMaxDaySum = 14;
    int fMaxSaleSum = 11;
    int fMaxSinglePrice = 10;
    int fMaxRowPrice = 10;
    int fMaxRowPriceWithCorrection = 10;
    int fMaxInOutSum = 11;
    int fMaxSubtotalSum = 11;
    int fMaxSubtotalWithCorrection = 11;
};

// Description data only: nothing checks a sale against these limits.
class TSalesLimitations {
public:
    TSignificantDigitsCount &numberOfSignificantDigits() { return fSignificantDigitsCount; }
    const TSignificantDigitsCount &numberOfSignificantDigits() const { return fSignificantDigitsCount; }
    void setNumberOfSignificantDigits(const TSignificantDigitsCount &v) { fSignificantDigitsCount.Assign(v); }
    int maxNumberOfSaleRowsPerSale() const { return fMaxSaleRowsCountForSale; }
    void setMaxNumberOfSaleRowsPerSale(int v) { fMaxSaleRowsCountForSale = v; }
    int maxNumberOfRowsPerSale() const { return fMaxRowsForSale; }
    void setMaxNumberOfRowsPerSale(int v) { fMaxRowsForSale = v; }
    int maxNumberOfSalesPerZReport() const { return fMaxNumberOfSalesPerZReport; }
    void setMaxNumberOfSalesPerZReport(int v) { fMaxNumberOfSalesPerZReport = v; }
    // Copies the three numbers (not the significant digits).
    void Assign(const TSalesLimitations &s);

private:
    TSignificantDigitsCount fSignificantDigitsCount;
    int fMaxSaleRowsCountForSale = 380;
    int fMaxRowsForSale = 1000;
    int fMaxNumberOfSalesPerZReport = -1;
};

class TTransportSupport {
public:
    bool RS232() const { return fSupport_RS232; }
    void setRS232(bool v) { fSupport_RS232 = v; }
    bool TCPIP() const { return fSupport_TCPIP; }
    void setTCPIP(bool v) { fSupport_TCPIP = v; }
    void Assign(const TTransportSupport &s) { *this = s; }

private:
    bool fSupport_RS232 = true;
    bool fSupport_TCPIP = false;
};

// Low-level protocol description: packet format and the status table.
class TLowLevel {
public:
    explicit TLowLevel(QObject *owner = nullptr);
    TLowLevel(const TLowLevel &) = delete;
    TLowLevel &operator=(const TLowLevel &) = delete;

    TStatusBytes &statusBytes() { return fStatusBytes; }
    const TStatusBytes &statusBytes() const { return fStatusBytes; }
    // Copies the given table's published values (its Language).
    void setStatusBytes(const TStatusBytes &v) { fStatusBytes.Assign(v); }

    TTargetSize commandSize() const { return table().commandSize(); }
    TTargetSize dataLengthSize() const { return table().dataLengthSize(); }
    TPacketFormat ProtocolType() const { return table().packetFormat(); }
    // Sets the table's packet format (status byte count, field sizes) and refreshes the mirror.
    void setProtocolType(TPacketFormat v);
    TErrorChecking errorCheckType() const { return table().currentSBytesCase(); }
    void setErrorCheckType(TErrorChecking v) { table().setCurrentSBytesCase(v); }

    QString descriptionsFolder() const { return table().descriptionsFolder(); }
    void setDescriptionsFolder(const QString &v) { table().setDescriptionsFolder(v); }
    TStatusFileFormats fileFormat() const { return table().fileFormat(); }
    void setFileFormat(TStatusFileFormats v) { table().setFileFormat(v); }

    bool get_sBytesState(int byteIndex, int bitIndex) const { return table().get_State(byteIndex, bitIndex); }
    bool get_sBytesBitInUse(int byteIndex, int bitIndex) const { return table().get_BitInUse(byteIndex, bitIndex); }
    bool get_sBytesCheckingFor(int byteIndex, int bitIndex, TErrorChecking targetErrorCheckType) const
    {
        return table().get_CheckingFor(byteIndex, bitIndex, targetErrorCheckType);
    }
    QString get_sBytesDescription(int byteIndex, int bitIndex) const
    {
        return table().get_Description(byteIndex, bitIndex);
    }
    QString get_sBytesDescription(int byteIndex, int bitIndex, int languageIndex) const
    {
        return table().get_Description(byteIndex, bitIndex, languageIndex);
    }
    // Also keeps the mirror bit's CurrentState current.
    bool set_sBytesState(int byteIndex, int bitIndex, bool toValue);
    bool set_sBytesBitInUse(int byteIndex, int bitIndex, bool toValue)
    {
        return table().set_BitInUse(byteIndex, bitIndex, toValue);
    }
    bool set_sBytesChecking(int byteIndex, int bitIndex, TErrorChecking errorCheckType, bool toValue)
    {
        return table().set_CheckingFor(byteIndex, bitIndex, toValue, errorCheckType);
    }
    // The four error columns in order; true only when all four succeed.
    bool set_sBytesCheckingForAll(int byteIndex, int bitIndex, bool toValue);
    bool set_sBytesDescription(int byteIndex, int bitIndex, const QString &toValue)
    {
        return table().set_Description(byteIndex, bitIndex, toValue);
    }
    bool set_sBytesDescription(int byteIndex, int bitIndex, int languageIndex, const QString &toValue)
    {
        return table().set_Description(byteIndex, bitIndex, languageIndex, toValue);
    }
    // Without refreshing the mirror.
    bool set_sBytesStatusPacketFormat(TPacketFormat targetPacketFormat)
    {
        return table().set_StatusPacketFormat(targetPacketFormat);
    }
    // Refills the table and refreshes the mirror.
    void init_Statuses();
    bool loadFromFile(const QString &targetFileName) { return table().loadFromFile(targetFileName); }
    bool saveToFile(const QString &targetFileName) { return table().saveToFile(targetFileName); }

    // Copies statusBytes (its values), ProtocolType and errorCheckType.
    void Assign(const TLowLevel &source);

private:
    TFPStatuses &table() { return fStatusBytes.sBytes(); }
    const TFPStatuses &table() const { return fStatusBytes.sBytes(); }
    TStatusBytes fStatusBytes;
};

// Identification and version data read from the register with command 90.
class TI90 {
public:
    explicit TI90(QObject *owner = nullptr) : fOwner(owner) {}
    TI90(const TI90 &) = delete;
    TI90 &operator=(const TI90 &) = delete;

    QObject *Owner() const { return fOwner; }

    bool getAfterConnect() const { return fgetAfterConnect; }
    void setGetAfterConnect(bool v) { fgetAfterConnect = v; }
    QString specialParam() const { return fSpecialParam; }
    void setSpecialParam(const QString &v) { fSpecialParam = v; }

    QString shDTP() const { return fDTP; }
    QString shCCC() const { return fCCC; }
    QString shNNNNNN() const { return fNNNNNN; }
    QString shDD() const { return fDD; }
    QString shOMV() const { return fOMV; }
    QString shOBV() const { return fOBV; }
    QString shIBV() const { return fIBV; }
    QString shSN() const { return fSN; }
    QString shHV() const { return fHV; }
    QString shBLV() const { return fBLV; }
    QString DeviceName() const { return fDeviceName; }
    QString FirmwareRevision() const { return fFirmwareRevision; }
    QString FirmwareDate() const { return fFirmwareDate; }
    QString FirmwareTime() const { return fFirmwareTime; }
    QString CheckSum() const { return fCheckSum; }
    QString SoftwareSwitches() const { return fSoftwareSwitches; }
    QString SerialNumber() const { return fSerialNumber; }
    QString FiscalMemoryNumber() const { return fFiscalMemoryNumber; }

    // The 18 read-only texts as (property name, value) pairs, in published order.
    struct Field {
        const char *name;
        QString TI90::*member;
    };
    static const Field kFields[18];
    QString value(int index) const { return this->*kFields[index].member; }

    // Reads the 18 texts from the register (two command-90 queries). Never raises.
    bool getFromDevice();
    bool set_FiscalMemoryNumber(const QString &FM_Number)
    {
        fFiscalMemoryNumber = FM_Number;
        return true;
    }

    // Copies getAfterConnect and specialParam.
    void Assign(const TI90 &source);

private:
    bool queryA(TFiscalDevice &device);
    bool queryB(TFiscalDevice &device);
    void clearTexts();

    QObject *fOwner;
    bool fgetAfterConnect = false;
    QString fSpecialParam = QStringLiteral("#");
    QString fDTP, fCCC, fNNNNNN, fDD, fOMV, fOBV, fIBV, fSN, fHV, fBLV;
    QString fDeviceName, fFirmwareRevision, fFirmwareDate, fFirmwareTime, fCheckSum, fSoftwareSwitches, fSerialNumber,
        fFiscalMemoryNumber;
};

class TDeviceDependent : public QObject {
    Q_OBJECT
public:
    // owner: the device component (the sub-objects answer it as their owner).
    explicit TDeviceDependent(QObject *owner = nullptr);
    ~TDeviceDependent() override;

    // Command descriptions; created with the description.
    TCustomCommands *cmds() const { return fCustomCommands; }
    TPCR &pcrs() { return *fPCRs; }
    const TPCR &pcrs() const { return *fPCRs; }
    void setPcrs(const TPCR &v);

    QString Version() const { return fVersion; }
    quint32 DVersion() const { return fDVersion; }
    quint32 CodePage() const { return fCodePage; }
    void setCodePage(quint32 v) { fCodePage = v; }
    bool CustomCodePage() const { return fCustomCodePage; }
    void setCustomCodePage(bool v) { fCustomCodePage = v; }
    qint32 CustomCodePageCode() const { return fCCPCode; }
    void setCustomCodePageCode(qint32 v) { fCCPCode = v; }
    TFiscalDeviceType DeviceType() const { return fDeviceType; }
    void setDeviceType(TFiscalDeviceType v) { fDeviceType = v; }
    TSalesLimitations &SalesLimitations() { return fSalesLimitations; }
    const TSalesLimitations &SalesLimitations() const { return fSalesLimitations; }
    void setSalesLimitations(const TSalesLimitations &v) { fSalesLimitations.Assign(v); }
    TTransportSupport &TransportSupport() { return fTransportSupport; }
    const TTransportSupport &TransportSupport() const { return fTransportSupport; }
    void setTransportSupport(const TTransportSupport &v) { fTransportSupport.Assign(v); }
    TSCountries Country() const { return fCountry; }
    // Stores the country, then: Unknown -> code page 1252; Bulgaria -> 1251;
    // Georgia -> 1251 with custom code page 16; other countries keep the code page settings.
    virtual void setCountry(TSCountries v);
    TLowLevel &LowLevel() { return fLowLevel; }
    const TLowLevel &LowLevel() const { return fLowLevel; }
    void setLowLevel(const TLowLevel &v) { fLowLevel.Assign(v); }
    TI90 &i90() { return fI90; }
    const TI90 &i90() const { return fI90; }
    void setI90(const TI90 &v) { fI90.Assign(v); }

    // Copies pcrs, cmds, TransportSupport, SalesLimitations, LowLevel, i90, CodePage,
    // CustomCodePage, CustomCodePageCode, DeviceType and last Country through its setter.
    void Assign(const TDeviceDependent &source);

private:
    TCustomCommands *fCustomCommands = nullptr;
    QString fVersion = QStringLiteral("1.0.0.0");
    quint32 fDVersion = 1;
    quint32 fCodePage = 1252;
    bool fCustomCodePage = false;
    qint32 fCCPCode = 0;
    TFiscalDeviceType fDeviceType = TFiscalDeviceType::FiscalPrinter;
    TSalesLimitations fSalesLimitations;
    TTransportSupport fTransportSupport;
    TSCountries fCountry = TSCountries::Unknown;
    TLowLevel fLowLevel;
    std::unique_ptr<TPCR> fPCRs;
    TI90 fI90;
};
