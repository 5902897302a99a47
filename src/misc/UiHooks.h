// Small interfaces through which the core talks to whoever drives it:
// the window, qnctl or a test. The core never shows anything itself.
#pragma once

#include <QString>
#include <QtGlobal>

// Message boxes. The window shows them with QMessageBox, qnctl prints them,
// tests record them.
class IDialogs {
public:
    virtual ~IDialogs() = default;
    virtual void alert(const QString &caption, const QString &text) = 0;                     // warning box, OK
    virtual void info(const QString &caption, const QString &text) = 0;                      // information box, OK
    virtual bool question(const QString &caption, const QString &text, bool defaultYes) = 0; // Yes/No
};

// Progress of a long operation (the window's gauge, qnctl's progress bar).
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void setMaximum(qint64 maximum) = 0;
    virtual void setPosition(qint64 position) = 0;
};

// Called between rows or chunks of a long operation so that the driver can
// repaint and notice a Stop request.
class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    virtual void processEvents() = 0;
};
