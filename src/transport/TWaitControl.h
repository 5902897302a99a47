// What bounds every wait on the line besides the port's own timeouts: a stop
// request and the running command's overall deadline.
//
// A stop may be requested from any thread or from a signal handler; it stays
// in force until clearStop(). Waits sleep in the kernel in slices of at most
// kSliceMs and look at the request between slices, so a stop ends any wait
// within about one slice and an idle wait costs a wake-up every slice, nothing
// more. The deadline belongs to the thread that runs the command.
#pragma once

#include <QDeadlineTimer>

#include <atomic>

class TWaitControl {
public:
    // Longest sleep between two looks at the stop request, milliseconds.
    static constexpr int kSliceMs = 50;

    // Async-signal-safe.
    void requestStop() noexcept { fStop.store(true, std::memory_order_relaxed); }
    void clearStop() noexcept { fStop.store(false, std::memory_order_relaxed); }
    // This object's request or the process-wide one.
    bool stopRequested() const noexcept
    {
        return fStop.load(std::memory_order_relaxed) || sStopEverywhere.load(std::memory_order_relaxed);
    }

    // Every wait of the process ends: for a signal handler that knows no
    // object (async-signal-safe). There is no way back; the process is ending.
    static void requestStopEverywhere() noexcept { sStopEverywhere.store(true, std::memory_order_relaxed); }
    static bool stopRequestedEverywhere() noexcept { return sStopEverywhere.load(std::memory_order_relaxed); }

    // The command's overall deadline (Forever when no command runs).
    void setDeadline(QDeadlineTimer deadline) { fDeadline = deadline; }
    QDeadlineTimer deadline() const { return fDeadline; }
    bool deadlinePassed() const { return fDeadline.hasExpired(); }

    // The next sleep for a wait that may last `wantedMs` more: bounded by the
    // deadline and one slice; 0 when the deadline passed or a stop is due.
    int sliceMs(qint64 wantedMs) const;

    // The deadline, and for a waiting line the limit of wantedMs, as one timer.
    QDeadlineTimer bound(qint64 wantedMs) const;

private:
    std::atomic<bool> fStop{false};
    QDeadlineTimer fDeadline{QDeadlineTimer::Forever};
    static std::atomic<bool> sStopEverywhere;
};
