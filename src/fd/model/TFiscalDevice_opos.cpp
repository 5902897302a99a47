// The device component's OPOS mirror operations.
#include "errors/TErrContainer.h"
#include "fd/TFiscalDevice.h"
#include "fd/model/TROPOS.h"
#include "misc/TFDMisc.h"

bool TFiscalDevice::opos_AddProperties(int tDCode, const QString &tName, const QString &tValue, const QString &tVersion,
                                       TMayUseAfter tUseAfter, TRWType tMutability)
{
    // Without a mirror object, nothing is added and false is returned.
    if (!fOPOS)
        return false;
    // Any exception raised while adding becomes false, so it does not leave the component.
    try {
        return fOPOS->Props().addProperty(tDCode, tName, tValue, tVersion, tUseAfter, tMutability);
    } catch (...) {
        return false;
    }
}

void TFiscalDevice::oposProperties_Clear()
{
    if (fOPOS)
        fOPOS->Props().Clear();
}
