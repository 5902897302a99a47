// A register for the loader's tests: the virtual register's own device logic
// behind a pseudo-terminal, with a script that may replace any answer (answers
// the virtual register never gives: the "P"/"F" style, a wrong running sum).
// Runs in its own thread; requests are recorded.
#pragma once

#include "qnsim/SimDevice.h"
#include "qnsim/SimFraming.h"
#include "support/PseudoTerminal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace logotest {

struct Request {
    quint16 command;
    QByteArray data;
};

class ScriptedRegister {
public:
    // Answer data for a request, or nothing to let the device logic answer.
    using Script = std::function<std::optional<QByteArray>(const Request &request, int index)>;

    explicit ScriptedRegister(qnsim::Protocol protocol = qnsim::Protocol::Type2)
        : fProtocol(protocol), fDevice(protocol), fParser(protocol)
    {
        if (!fPty.ok())
            return;
        // Keeping one slave descriptor open spares the master the hang-up
        // state between the engine's opens.
        fKeepSlave = ::open(fPty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        fWake = eventfd(0, EFD_CLOEXEC);
        fThread = std::thread([this] { run(); });
    }

    ~ScriptedRegister()
    {
        if (fThread.joinable()) {
            const quint64 one = 1;
            (void)!::write(fWake, &one, sizeof one);
            fThread.join();
        }
        for (int fd : {fKeepSlave, fWake})
            if (fd >= 0)
                ::close(fd);
    }

    bool ok() const { return fThread.joinable() && fKeepSlave >= 0; }
    QString slavePath() const { return fPty.slavePath(); }

    void setScript(Script script)
    {
        std::lock_guard lock(fMutex);
        fScript = std::move(script);
    }
    void withDevice(const std::function<void(qnsim::TSimDevice &)> &f)
    {
        std::lock_guard lock(fMutex);
        f(fDevice);
    }
    QList<Request> requests()
    {
        std::lock_guard lock(fMutex);
        return fRequests;
    }
    // Requests of one command, without the status command the engine sends first.
    QList<QByteArray> dataOf(quint16 command)
    {
        QList<QByteArray> out;
        for (const Request &r : requests())
            if (r.command == command)
                out << r.data;
        return out;
    }

private:
    void run()
    {
        char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{fMaster, POLLIN, 0}, {fWake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            const ssize_t n = ::read(fMaster, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i)
                if (fParser.feed(quint8(buffer[i])) == qnsim::TSimRequestParser::Event::Request)
                    answer(fParser.request());
        }
    }

    void answer(const qnsim::TSimRequest &request)
    {
        QByteArray packet;
        {
            std::lock_guard lock(fMutex);
            fRequests.append({request.command, request.data});
            std::optional<QByteArray> scripted;
            if (fScript)
                scripted = fScript({request.command, request.data}, int(fRequests.size()) - 1);
            qnsim::TSimAnswer a;
            if (scripted) {
                a.data = *scripted;
                a.status = fDevice.baseStatus();
            } else {
                a = fDevice.execute(request.command, request.data);
            }
            packet = qnsim::buildAnswer(fProtocol, request.seq, request.command, a.data, a.status);
        }
        const char *p = packet.constData();
        qsizetype left = packet.size();
        while (left > 0) {
            const ssize_t w = ::write(fMaster, p, size_t(left));
            if (w <= 0)
                return;
            p += w;
            left -= w;
        }
    }

    qnsim::Protocol fProtocol;
    qnsim::TSimDevice fDevice;
    qnsim::TSimRequestParser fParser;
    std::mutex fMutex;
    Script fScript;
    QList<Request> fRequests;
    qntest::PseudoTerminal fPty;
    const int fMaster = fPty.master();
    int fKeepSlave = -1;
    int fWake = -1;
    std::thread fThread;
};

} // namespace logotest
