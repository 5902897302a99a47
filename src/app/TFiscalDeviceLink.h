// The device component as the article operations' register.
#pragma once

#include "app/IArticleDevice.h"

#include <QPointer>

class TFiscalDevice;

class TFiscalDeviceLink : public IArticleDevice {
public:
    explicit TFiscalDeviceLink(TFiscalDevice *device = nullptr);
    void setDevice(TFiscalDevice *device);
    TFiscalDevice *device() const;

    // The device's customCommand; the answer's text with the result code first.
    QString customCommand(int command, const QString &text) override;

private:
    QPointer<TFiscalDevice> fDevice;
};
