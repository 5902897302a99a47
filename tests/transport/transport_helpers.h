// Shared pieces of the transport tests: a pseudo-terminal peer, a connector
// owner with its own error container and utility component, and CPU time.
#pragma once

#include "errors/TErrContainer.h"
#include "misc/TFDMisc.h"
#include "misc/UiHooks.h"
#include "support/CoreApplication.h"
#include "support/PseudoTerminal.h"
#include "support/RecordingDialogs.h"
#include "transport/IConnectorOwner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

// A pseudo-terminal pair: the test holds the master side, the connector opens
// the slave path.
class PtyPair : public qntest::PseudoTerminal {
public:
    bool send(const QByteArray &bytes) const
    {
        return ::write(master(), bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Everything the slave side wrote, waiting at most timeoutMs for the first byte
    // and until `expected` bytes arrived.
    QByteArray receive(int expected, int timeoutMs = 2000) const
    {
        QByteArray got;
        while (got.size() < expected) {
            pollfd p{master(), POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            char buf[256];
            const ssize_t n = ::read(master(), buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got;
    }
};

using qntest::RecordingDialogs;

// Stands in for the device component.
class FakeOwner : public IConnectorOwner {
public:
    FakeOwner() : container(std::make_unique<TErrContainer>()), misc(std::make_unique<TFDMisc>()) {}

    TErrContainer *connectorErrContainer() override { return container.get(); }
    TFDMisc *connectorMisc() override { return misc.get(); }
    bool connectorGetAfterConnect() override { return getAfterConnect; }
    bool connectorGetFromDevice() override
    {
        ++identifyCalls;
        return identify ? identify() : identifyResult;
    }
    IDialogs *connectorDialogs() override { return &dialogs; }

    std::unique_ptr<TErrContainer> container;
    std::unique_ptr<TFDMisc> misc;
    RecordingDialogs dialogs;
    bool getAfterConnect = false;
    bool identifyResult = true;
    std::function<bool()> identify;
    int identifyCalls = 0;
};

// CPU time (user + system) this process used so far, in milliseconds.
inline qint64 cpuTimeMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

using qntest::ensureCoreApplication;
