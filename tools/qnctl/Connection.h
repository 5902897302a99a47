// The register connection every device sub-command of qnctl shares: a device
// built from the global options with the tool's design-time values, connected
// like the window's Connect (port opened, identification read).
#pragma once

#include "Command.h"

#include "errors/TErrContainer.h"
#include "fd/TFiscalDevice.h"
#include "misc/TFDMisc.h"

#include <memory>

namespace qnctl {

// "HOST:PORT" or "[IPv6 address]:PORT" (an IPv6 address needs its brackets,
// as in a URL). False for anything else, a port of 0 or above 65535.
bool splitHostAndPort(const QString &text, QString &host, quint16 &port);

class DeviceConnection {
public:
    DeviceConnection();
    ~DeviceConnection(); // closes an open line
    DeviceConnection(const DeviceConnection &) = delete;
    DeviceConnection &operator=(const DeviceConnection &) = delete;

    // Applies ctx.opt (--language, --port/--baud or --tcp, --protocol, --sniff)
    // and connects. Returns ExitOk, ExitUsage for bad options (usage printed),
    // or ExitFailure with "error CODE: MESSAGE" (and a plain-words hint when the
    // serial device could not be opened) printed.
    int open(Context &ctx);
    void close();

    TFiscalDevice &device() { return *fDevice; }
    TErrContainer &errors() { return *fErrors; }
    TFDMisc &misc() { return *fMisc; }

    // "error CODE: MESSAGE" for the container's current code; ExitFailure.
    int reportLastError(Context &ctx);

private:
    std::unique_ptr<TErrContainer> fErrors;
    std::unique_ptr<TFDMisc> fMisc;
    std::unique_ptr<TFiscalDevice> fDevice;
};

} // namespace qnctl
