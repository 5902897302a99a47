/*
 * Turns a wanted wait into the next sleep slice, and into one timer that is also bounded by the
 * command's deadline.
 */
#include "transport/TWaitControl.h"

#include <algorithm>

std::atomic<bool> TWaitControl::sStopEverywhere{false};

int TWaitControl::sliceMs(qint64 wantedMs) const
{
    if (stopRequested())
        return 0;
    // A negative wish becomes 0. For example, 120 ms wanted gives one 50 ms slice.
    qint64 ms = std::min<qint64>(std::max<qint64>(wantedMs, 0), kSliceMs);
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
