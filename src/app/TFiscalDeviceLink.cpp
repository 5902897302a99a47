/*
 * Adapts a TFiscalDevice to IArticleDevice, held by QPointer so a destroyed device reads as none.
 */
#include "app/TFiscalDeviceLink.h"

#include "errors/TErrContainer.h"
#include "fd/TFiscalDevice.h"

TFiscalDeviceLink::TFiscalDeviceLink(TFiscalDevice *device) : fDevice(device) {}

void TFiscalDeviceLink::setDevice(TFiscalDevice *device)
{
    fDevice = device;
}

TFiscalDevice *TFiscalDeviceLink::device() const
{
    return fDevice.data();
}

QString TFiscalDeviceLink::customCommand(int command, const QString &text)
{
    // Without a device, or once it is destroyed, every command throws instead of reaching it.
    if (!fDevice)
        throw EFDException(QStringLiteral("Not connected to the device."));
    QString answer;
    fDevice->customCommand(quint16(command), text, answer);
    return answer;
}
