/*
 * Configures a linked device component as a VR-71QN and follows that device's lifetime. setFCore
 * stores a guarded pointer and a destroyed-signal connection, then runs init_fCore. init_fCore
 * writes the device and device-dependent settings and the status-bit texts and flags, then
 * rebuilds the parameter and OPOS lists through the wrapper methods. The wrappers that reach the
 * device check the link first.
 */
#include "fd/model/TSRB_VR_71QN.h"

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "fd/model/StatusBitTexts.h"
#include "fd/model/VR71QNData.h"
#include "misc/TFDMisc.h"

TSRB_VR_71QN::TSRB_VR_71QN(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("SRB_VR_71QN"));
}

TSRB_VR_71QN::~TSRB_VR_71QN()
{
    // The connection's lambda captures this, so the connection is cut before this object goes
    // away.
    QObject::disconnect(fDestroyedConnection);
}

void TSRB_VR_71QN::setFCore(TFiscalDevice *device)
{
    // Passing the same device again keeps the existing connection but still reruns init_fCore, so
    // a repeat call reconfigures the device.
    if (device != fiscalDevice.data()) {
        QObject::disconnect(fDestroyedConnection);
        fiscalDevice = device;
        if (device)
            fDestroyedConnection = connect(device, &QObject::destroyed, this, [this] { forgetDevice(); });
    }
    if (device)
        init_fCore();
}

void TSRB_VR_71QN::forgetDevice()
{
    // After disconnecting, a later destroyed signal from the old device no longer reaches this
    // object.
    QObject::disconnect(fDestroyedConnection);
    fiscalDevice.clear();
}

void TSRB_VR_71QN::removeNotification(QObject *component)
{
    if (!component || component != fiscalDevice.data())
        return;
    // Only the commands are cleared; the parameter codes and OPOS properties written by init_fCore
    // stay on the device.
    clear_DDCommands();
    forgetDevice();
}

bool TSRB_VR_71QN::init_fCore()
{
    TFiscalDevice *device = fiscalDevice.data();
    if (!device || !device->dd())
        return false;
    try {
        device->setCommunicationType(TCommunicationType::ct_RS232);
        device->setModelName(QStringLiteral("VR-71QN"));
        device->setErrorStyle(TErrorStyle::errorCode);

        TDeviceDependent &dd = *device->dd();
        dd.setCountry(TSCountries::Serbia);
        dd.setCodePage(1251);
        dd.setCustomCodePage(false);
        dd.setCustomCodePageCode(26); // the Serbian letters the window maps itself
        dd.setDeviceType(TFiscalDeviceType::ElectronicCashRegister);

        TLowLevel &low = dd.LowLevel();
        low.setProtocolType(TPacketFormat::protocol_Type2);
        low.setErrorCheckType(TErrorChecking::ccEndUser);

        // Only bytes in use get texts, all written into set 1, the second text set; byte 0 bit 6
        // thus gets "Capac deschis.". Every bit also starts cleared, not checked for all levels
        // and not in use.
        const int byteCount = low.statusBytes().ByteCountInUse();
        for (int byte = 0; byte < byteCount; ++byte) {
            for (int bit = 7; bit >= 0; --bit)
                low.set_sBytesDescription(byte, bit, 1, statusBitText(byte, bit, 1));
            for (int bit = 0; bit <= 7; ++bit) {
                low.set_sBytesState(byte, bit, false);
                low.set_sBytesCheckingForAll(byte, bit, false);
                low.set_sBytesBitInUse(byte, bit, false);
            }
        }
        // Let the published mirror show the texts and flags just written.
        low.statusBytes().refreshMirror();

        // Parameter codes and OPOS properties are cleared before they are refilled, so a second
        // init_fCore does not duplicate them.
        add_DDCommands();
        clear_PCRs();
        add_PCRs();
        oposProperties_Clear();
        oposProperties_Add();
        return true;
    } catch (...) {
        return false;
    }
}

void TSRB_VR_71QN::clear_DDCommands()
{
    if (fiscalDevice)
        fiscalDevice->clear_DDCommands();
}

void TSRB_VR_71QN::add_DDCommands() {}

void TSRB_VR_71QN::clear_PCRs()
{
    if (fiscalDevice)
        fiscalDevice->clear_PCRs();
}

void TSRB_VR_71QN::add_PCRs()
{
    if (!fiscalDevice)
        return;
    for (const auto &e : vr71qn::pcrEntries()) {
        // Every code gets the same defaults: constant, read-only, string, empty value, no source
        // indexes, usable after open, claim and enable.
        if (!fiscalDevice->add_PCR(vr71qn::pcrCodeText(e.code), QString::fromLatin1(e.name),
                                   TVelmar_ItIsType::st_Constant, TMayUseAfter::mua_OpenClaimEnable,
                                   TRWType::rwt_ReadOnly, TPacValueType::pvt_String, QString(), -1, -1,
                                   QStringLiteral("1.0.0")))
            return;
    }
}

void TSRB_VR_71QN::oposProperties_Clear()
{
    if (fiscalDevice)
        fiscalDevice->oposProperties_Clear();
}

void TSRB_VR_71QN::oposProperties_Add()
{
    if (!fiscalDevice)
        return;
    for (const auto &p : vr71qn::oposProperties()) {
        // All properties share one device code; the text value decides, in TProps::addProperty,
        // which typed collection each one lands in.
        if (!fiscalDevice->opos_AddProperties(vr71qn::kOposDCode, QString::fromLatin1(p.name),
                                              QString::fromLatin1(p.value), QString::fromLatin1(p.version), p.useAfter,
                                              p.mutability))
            return;
    }
}

void TSRB_VR_71QN::set_sByteErrors(int byteIndex)
{
    if (!fiscalDevice || !fiscalDevice->dd())
        return;
    TLowLevel &low = fiscalDevice->dd()->LowLevel();
    // Only the entries for the requested byte are written, each once for all four checking levels.
    for (const auto &f : vr71qn::statusBitErrorFlags()) {
        if (f.byteIndex != byteIndex)
            continue;
        low.set_sBytesChecking(f.byteIndex, f.bitIndex, TErrorChecking::ccProduction, f.production);
        low.set_sBytesChecking(f.byteIndex, f.bitIndex, TErrorChecking::ccDevelopmentAndTest, f.developmentAndTest);
        low.set_sBytesChecking(f.byteIndex, f.bitIndex, TErrorChecking::ccService, f.service);
        low.set_sBytesChecking(f.byteIndex, f.bitIndex, TErrorChecking::ccEndUser, f.endUser);
    }
    low.statusBytes().refreshMirror();
}
