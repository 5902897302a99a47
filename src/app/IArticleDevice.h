// What the article operations need of the register: one command with a text,
// the answer's text back, the outcome in the error container. The device
// component provides it through TFiscalDeviceLink; tests may script it.
#pragma once

#include <QString>

class IArticleDevice {
public:
    virtual ~IArticleDevice() = default;
    // Sends `command` with `text` (Unicode, converted to the register's code
    // page by the device) and returns the answer's text (result code first,
    // TAB-separated). Sets the error container's LastErrorCode.
    virtual QString customCommand(int command, const QString &text) = 0;
};
