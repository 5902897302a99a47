// The server's poll loop and its wake-up pipe (POSIX).
#include "qnsim/SimServer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

namespace qnsim {

namespace {
constexpr qint64 kMaxSleepNs = qint64(60) * 1000000000;
}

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

void TSimServer::sharpenTimers()
{
    // The default slack lets a timed wake-up come 50 us late; an emulated byte
    // at 115200 baud lasts 87 us. The setting is this thread's own.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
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
    if (!fDeaf) // a deaf register reads nothing more: the PC's output piles up
        fLink->collect(fds);

    // Sleep in the kernel until a byte, a wake-up or the next timed event; the
    // emulated line needs the deadline finer than a millisecond.
    timespec timeout{};
    timespec *wait = nullptr;
    const qint64 due = nextDueNs();
    if (due >= 0) {
        const qint64 ns = qBound<qint64>(0, due - nowNs(), kMaxSleepNs);
        timeout.tv_sec = time_t(ns / 1000000000);
        timeout.tv_nsec = long(ns % 1000000000);
        wait = &timeout;
    }
    const int r = ::ppoll(fds.data(), nfds_t(fds.size()), wait, nullptr);
    if (r < 0 && errno != EINTR)
        return;
    if (r > 0 && (fds[0].revents & POLLIN)) {
        char buf[64];
        while (::read(fWake[0], buf, sizeof buf) > 0) {
        }
    }
    QByteArray received;
    if (r > 0 && !fDeaf)
        fLink->service(fds, received);
    if (!received.isEmpty())
        receive(received);
    feedArrived();
    pump();

    const QString failure = fLink->failure();
    if (failure != fReportedFailure) {
        fReportedFailure = failure;
        if (!failure.isEmpty())
            log(QStringLiteral("line failed: %1").arg(failure));
    }
}

} // namespace qnsim
