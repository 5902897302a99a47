#include "fd/TDeviceSetup.h"

#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "fd/model/TSRB_VR_71QN.h"
#include "transport/TTCPIPConnector.h"

namespace fdsetup {

void applyDesignSettings(TFiscalDevice &device, TErrContainer *errors, TFDMisc *misc)
{
    device.setErrContainer(errors);
    device.setMisc(misc);
    device.TCPIP()->setAddress(QStringLiteral("127.0.0.1"));
    device.TCPIP()->setExitByTime(true);
    device.setModelName(QStringLiteral("VR-71QN"));

    TDeviceDependent &dd = *device.dd();
    dd.TransportSupport().setTCPIP(false);
    TSignificantDigitsCount &digits = dd.SalesLimitations().numberOfSignificantDigits();
    digits.setRowQuantity(8);
    digits.setMaxDaySum(14);
    digits.setMaxSaleSum(11);
    digits.setMaxSinglePrice(10);
    digits.setMaxRowPrice(10);
    digits.setMaxRowPriceWithCorrection(10);
    digits.setMaxInOutSum(11);
    digits.setMaxSubtotalSum(11);
    digits.setMaxSubtotalWithCorrection(11);
    dd.SalesLimitations().setMaxNumberOfRowsPerSale(1000);
    dd.SalesLimitations().setMaxNumberOfSaleRowsPerSale(380);
    dd.SalesLimitations().setMaxNumberOfSalesPerZReport(-1);
    dd.LowLevel().setProtocolType(TPacketFormat::protocol_Type2);
    dd.i90().setSpecialParam(QStringLiteral("#"));
    dd.setCodePage(1251);
    dd.setCustomCodePageCode(26);
    dd.setDeviceType(TFiscalDeviceType::ElectronicCashRegister);
    dd.setCountry(TSCountries::Serbia);

    // Answers split at TAB from the first command on.
    device.delimitersList().clear();
    device.delimitersList().append(QStringLiteral("\t"));

    // Then the model component configures the device as a VR-71QN; its values win where
    // they differ. It lives as a child of the device; applying the design again reuses it.
    auto *model = device.findChild<TSRB_VR_71QN *>(QString(), Qt::FindDirectChildrenOnly);
    if (!model)
        model = new TSRB_VR_71QN(&device);
    model->setFCore(&device);
}

} // namespace fdsetup
