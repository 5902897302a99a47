// One direction of the emulated serial line. Bytes handed to it become due one
// byte time apart (ten bit times a byte: start bit, eight data bits, stop bit)
// and follow the bytes still on the line. Every byte's time is computed from
// the moment the line last started from idle, so no rounding adds up however
// long the line stays busy. Times are nanoseconds of a monotonic clock; the
// class only computes, the caller reads the clock and sleeps.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <deque>

namespace qnsim {

class TSimLine {
public:
    // baud 0: no pacing, every run is due as a whole at its start.
    explicit TSimLine(int baud = 0);

    int baud() const { return fBaud; }
    // When `count` bytes sent back to back from `start` on have gone over the line.
    qint64 dueOf(qint64 start, qint64 count) const;

    // Queues bytes that may start from notBefore on, after the bytes already
    // queued. mark: the take() that hands out the last of these bytes reports it.
    void push(const QByteArray &bytes, qint64 notBefore, bool mark = false);
    // Takes every byte due at `now` off the line, stopping after a marked run.
    // lastDue: when the last byte taken was due; marked: a marked run ended.
    QByteArray take(qint64 now, qint64 *lastDue = nullptr, bool *marked = nullptr);
    // When take() next has bytes worth handing out, -1 when nothing is queued.
    // Within a run the bytes are handed out in bursts of about a millisecond;
    // the last byte of every run is handed out on its own time.
    qint64 nextDue() const;
    // When the line is free again after everything queued so far.
    qint64 freeAt() const { return fFreeAt; }
    bool isEmpty() const { return fRuns.empty(); }
    void clear();

    // How late take() handed out the last byte of each run against its time:
    // what the caller's wake-ups added to the line.
    struct Lateness {
        qint64 runs = 0;
        qint64 totalNs = 0;
        qint64 worstNs = 0;
    };
    const Lateness &lateness() const { return fLateness; }

private:
    struct Run {
        QByteArray bytes;
        qint64 start = 0;  // when the line started from idle
        qint64 before = 0; // bytes sent since then before this run
        qsizetype taken = 0;
        bool mark = false;
    };
    // Bytes of the run due at `now`.
    qsizetype dueCount(const Run &run, qint64 now) const;

    int fBaud;
    qsizetype fBurst; // bytes of about one millisecond
    std::deque<Run> fRuns;
    qint64 fFreeAt = 0;
    qint64 fStart = 0; // when the line last started from idle
    qint64 fCount = 0; // bytes queued since then
    Lateness fLateness;
};

} // namespace qnsim
