#include "qnsim/SimLine.h"

#include <algorithm>

namespace qnsim {

namespace {
constexpr qint64 kBitsNs = 10 * qint64(1000000000); // ten bit times a byte, in nanoseconds times baud
}

TSimLine::TSimLine(int baud) : fBaud(qMax(0, baud)), fBurst(qMax<qsizetype>(1, fBaud / 10000)) {}

qint64 TSimLine::dueOf(qint64 start, qint64 count) const
{
    if (fBaud <= 0)
        return start;
    // Rounded up, so that dueOf(start, k) <= now exactly when k bytes are due.
    return start + (count * kBitsNs + fBaud - 1) / fBaud;
}

qsizetype TSimLine::dueCount(const Run &run, qint64 now) const
{
    if (fBaud <= 0)
        return now >= run.start ? run.bytes.size() : 0;
    const qint64 first = dueOf(run.start, run.before);
    if (now < first)
        return 0;
    if (now >= dueOf(run.start, run.before + run.bytes.size()))
        return run.bytes.size();
    // Bytes of the whole stretch due at now, less those of earlier runs.
    return qsizetype((now - run.start) * fBaud / kBitsNs - run.before);
}

void TSimLine::push(const QByteArray &bytes, qint64 notBefore, bool mark)
{
    if (bytes.isEmpty())
        return;
    if (notBefore > fFreeAt) { // the line is idle by then: a new stretch starts
        fStart = notBefore;
        fCount = 0;
    }
    fRuns.push_back({bytes, fStart, fCount, 0, mark});
    fCount += bytes.size();
    fFreeAt = dueOf(fStart, fCount);
}

QByteArray TSimLine::take(qint64 now, qint64 *lastDue, bool *marked)
{
    QByteArray out;
    if (marked)
        *marked = false;
    while (!fRuns.empty()) {
        Run &run = fRuns.front();
        const qsizetype k = dueCount(run, now);
        if (k > run.taken) {
            out.append(run.bytes.constData() + run.taken, k - run.taken);
            run.taken = k;
            if (lastDue)
                *lastDue = dueOf(run.start, run.before + k);
        }
        if (run.taken < run.bytes.size())
            break;
        const qint64 late = qMax<qint64>(0, now - dueOf(run.start, run.before + run.bytes.size()));
        ++fLateness.runs;
        fLateness.totalNs += late;
        fLateness.worstNs = qMax(fLateness.worstNs, late);
        const bool mark = run.mark;
        fRuns.pop_front();
        if (mark) {
            if (marked)
                *marked = true;
            break;
        }
    }
    return out;
}

qint64 TSimLine::nextDue() const
{
    if (fRuns.empty())
        return -1;
    const Run &run = fRuns.front();
    return dueOf(run.start, run.before + std::min(run.taken + fBurst, run.bytes.size()));
}

void TSimLine::clear()
{
    fRuns.clear();
    fFreeAt = fStart = fCount = 0;
}

} // namespace qnsim
