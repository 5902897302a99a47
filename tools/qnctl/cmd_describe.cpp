// qnctl describe: the VR-71QN device description as the model component sets it up.
// Needs no register: nothing is sent.
#include "Command.h"

#include "errors/TErrContainer.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "fd/model/DeviceDescription.h"
#include "fd/model/TSRB_VR_71QN.h"
#include "misc/TFDMisc.h"

namespace {

int runDescribe(qnctl::Context &ctx, const QStringList &args)
{
    const QStringList known = devicedescription::sectionNames();
    for (const QString &a : args)
        if (!known.contains(a))
            return qnctl::usageError(ctx, QStringLiteral("describe"), QStringLiteral("unknown section %1").arg(a));

    // The device as every program sets it up: the design-time values, then the model.
    TErrContainer errors;
    TFDMisc misc;
    TFiscalDevice device;
    fdsetup::applyDesignSettings(device, &errors, &misc);
    auto *model = device.findChild<TSRB_VR_71QN *>();
    if (!model || model->fCore() != &device || !model->init_fCore())
        return qnctl::reportError(ctx, -1, QStringLiteral("the device description could not be set up"));
    devicedescription::writeDescription(ctx.out, device, args);
    return qnctl::ExitOk;
}

} // namespace

QNCTL_COMMAND({
    .name = QStringLiteral("describe"),
    .summary = QStringLiteral("print the VR-71QN device description (nothing is sent)"),
    .args = {{QStringLiteral("SECTION"), QStringLiteral("general, status, pcr or opos; all when none is given"), true,
              true}},
    .run = runDescribe,
});
