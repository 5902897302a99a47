// A logo loader wired like the main window's: device component with its
// error container and utility component, a picture control, dialogs that
// record what they would show, and a settings folder of its own.
#pragma once

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "logo/TLoaderLogo.h"
#include "logo/TPictureControl.h"
#include "misc/TFDMisc.h"
#include "misc/UiHooks.h"
#include "support/CoreApplication.h"
#include "transport/TRS232Connector.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

namespace logotest {

// Keeps the text of every alert and info instead of showing it, so tests can check that no alert
// appeared or that one names a file; titles are dropped.
struct RecordingDialogs : IDialogs {
    QStringList alerts;
    QStringList infos;
    void alert(const QString &, const QString &text) override { alerts << text; }
    void info(const QString &, const QString &text) override { infos << text; }
    // Takes the offered default as the answer, so no question blocks a test.
    bool question(const QString &, const QString &, bool defaultYes) override { return defaultYes; }
};

using qntest::ensureCoreApplication;

// Members are built in order and destroyed in reverse, so the dialogs outlive the misc and device
// objects that hold pointers to them.
struct LoaderRig {
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    TErrContainer errors;
    TFDMisc misc;
    TFiscalDevice device;
    TPictureControl picture{nullptr, 384, 120};
    TLoaderLogo loader;

    explicit LoaderRig(TPacketFormat format = TPacketFormat::protocol_Type2)
    {
        // Made first, because the parts set up below expect a core application to exist.
        ensureCoreApplication();
        // The window's design values, then the packet format of the test.
        fdsetup::applyDesignSettings(device, &errors, &misc);
        misc.setDialogs(&dialogs);
        device.setDialogs(&dialogs);
        // Both the low-level layer and the device take the format, so requests and answer decoding
        // agree.
        device.dd()->LowLevel().setProtocolType(format);
        device.set_PacketFormat(format);
        loader.setFiscalDevice(&device);
        loader.setImage(&picture);
        // Keeps each rig's settings file inside its own temporary folder, apart from other tests.
        loader.Settings().setFolder(dir.filePath(QStringLiteral("Settings")));
    }

    ~LoaderRig()
    {
        // Closes the port only when open; a rig that never connected skips it.
        if (device.RS232()->Active())
            device.RS232()->closeConnection();
    }

    bool connect(const QString &path)
    {
        device.RS232()->setPortPath(path);
        try {
            // Any exception from opening counts as failure, so a missing terminal fails the test
            // assertion instead of the run.
            return device.RS232()->openConnection() == 0;
        } catch (...) {
            return false;
        }
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString p = path(name);
        QFile f(p);
        // The path comes back even when the file could not be opened.
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }

    QString writeImage(const QString &name, const QImage &image) const
    {
        const QString p = path(name);
        image.save(p, "BMP");
        return p;
    }

    static QByteArray readFile(const QString &p)
    {
        QFile f(p);
        // An unreadable or missing file gives an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace logotest
