#include "transport/TWaitControl.h"

#include <algorithm>

std::atomic<bool> TWaitControl::sStopEverywhere{false};

namespace {

// With a pump the slices are shorter, so that the pump runs after each one
// (kPumpEveryMs apart) and the window never stands still for long.
constexpr int kPumpSliceMs = 25;
static_assert(kPumpSliceMs >= TWaitControl::kPumpEveryMs);

} // namespace

int TWaitControl::sliceMs(qint64 wantedMs) const
{
    pumpIfDue();
    if (stopRequested())
        return 0;
    qint64 ms = std::min<qint64>(std::max<qint64>(wantedMs, 0), fPump ? kPumpSliceMs : kSliceMs);
    if (!fDeadline.isForever())
        ms = std::min(ms, std::max<qint64>(fDeadline.remainingTime(), 0));
    return int(ms);
}

QDeadlineTimer TWaitControl::bound(qint64 wantedMs) const
{
    const QDeadlineTimer own(std::max<qint64>(wantedMs, 0));
    if (fDeadline.isForever() || own.deadline() <= fDeadline.deadline())
        return own;
    return fDeadline;
}

void TWaitControl::pumpIfDue() const
{
    if (!fPump || fPumping)
        return;
    if (fSincePump.isValid() && fSincePump.elapsed() < kPumpEveryMs)
        return;
    // A wait inside the pump does not pump again.
    struct TPumping {
        bool &on;
        explicit TPumping(bool &flag) : on(flag) { on = true; }
        ~TPumping() { on = false; }
    } pumping(fPumping);
    fPump();
    fSincePump.start();
}
