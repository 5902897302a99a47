// The server's poll loop and its wake-up pipe (POSIX).
#include "qnsim/SimServer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qnsim {

void TSimServer::openWakePipe()
{
    if (::pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0)
        fWake[0] = fWake[1] = -1;
}

TSimServer::~TSimServer()
{
    if (fLink)
        fLink->close();
    for (int fd : fWake)
        if (fd >= 0)
            ::close(fd);
}

void TSimServer::requestStop()
{
    fStop.store(true);
    if (fWake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(fWake[1], &c, 1);
    }
}

void TSimServer::serveOnce()
{
    std::vector<pollfd> fds;
    fds.push_back({fWake[0], POLLIN, 0});
    fLink->collect(fds);

    int timeout = -1; // sleep in the kernel until a byte, a wake-up or the next timed event
    const qint64 due = nextDueMs();
    if (due >= 0)
        timeout = int(qBound<qint64>(qint64(0), due - fClock.elapsed(), qint64(60000)));
    const int r = ::poll(fds.data(), nfds_t(fds.size()), timeout);
    if (r < 0 && errno != EINTR)
        return;
    if (r > 0 && (fds[0].revents & POLLIN)) {
        char buf[64];
        while (::read(fWake[0], buf, sizeof buf) > 0) {
        }
    }
    QByteArray received;
    if (r > 0)
        fLink->service(fds, received);
    if (!received.isEmpty())
        onBytes(received);
    pump();

    const QString failure = fLink->failure();
    if (failure != fReportedFailure) {
        fReportedFailure = failure;
        if (!failure.isEmpty())
            log(QStringLiteral("line failed: %1").arg(failure));
    }
}

} // namespace qnsim
