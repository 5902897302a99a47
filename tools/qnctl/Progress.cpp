/*
 * Draws a one-line progress gauge for a loop on a terminal. setMaximum starts a new bar and its
 * clock, and setPosition stores the position and redraws, at most once per 100 ms unless the
 * maximum is reached. Each draw rewrites the same line with a carriage return and an erase-to-end
 * code. finish ends that line with a newline only if something was drawn, and the destructor calls
 * it.
 */
#include "Progress.h"

#include <unistd.h>

namespace qnctl {

namespace {

QString clock(double seconds)
{
    // Rounds to whole seconds: 3725.4 s gives 1:02:05 and 65 s gives 1:05.
    const qint64 s = qint64(seconds + 0.5);
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

Progress::Progress(const QString &label, bool enabled, FILE *out)
    : fLabel(label), fEnabled(enabled && isatty(fileno(out))), fOut(out)
{
}

Progress::~Progress()
{
    finish();
}

void Progress::setMaximum(qint64 maximum)
{
    finish(); // a new loop starts a new bar
    fMaximum = maximum;
    fPosition = 0;
    fClock.start();
    fLastDrawMs = -1;
}

void Progress::setPosition(qint64 position)
{
    // The gauge starts at 1 before the first row is done: position - 1 rows are done.
    fPosition = position;
    draw(position >= fMaximum);
}

QString Progress::render(qint64 done, qint64 total, double elapsed, int width)
{
    done = qBound<qint64>(0, done, qMax<qint64>(total, 0));
    // Integer division: with a width of 30, 5 of 20 done fills 7 characters (150 / 20).
    const int filled = total > 0 ? int(width * done / total) : 0;
    QString bar = QString(filled, u'#') + QString(width - filled, u'.');
    QString s = QStringLiteral("[%1] %2/%3").arg(bar).arg(done).arg(total);
    if (elapsed > 0 && done > 0) {
        const double rate = done / elapsed;
        // Below 10 per second the rate keeps one decimal; from 10 up it is shown whole.
        s += QStringLiteral("  %1/s").arg(rate, 0, 'f', rate < 10 ? 1 : 0);
        s += QStringLiteral("  %1 left").arg(clock((total - done) / rate));
    }
    return s;
}

void Progress::draw(bool force)
{
    if (!fEnabled || fMaximum <= 0)
        return;
    const qint64 now = fClock.elapsed();
    if (!force && fLastDrawMs >= 0 && now - fLastDrawMs < 100)
        return;
    fLastDrawMs = now;
    // The position counts the row still in progress, so position 4 of 10 shows 3 done; at the
    // maximum all are shown as done.
    const qint64 done = fPosition >= fMaximum ? fMaximum : fPosition - 1;
    const QString line = render(done, fMaximum, now / 1000.0) + u' ' + fLabel;
    std::fprintf(fOut, "\r%s\x1b[K", line.toLocal8Bit().constData());
    std::fflush(fOut);
    fDrawn = true;
}

void Progress::finish()
{
    if (fDrawn) {
        std::fputc('\n', fOut);
        std::fflush(fOut);
        fDrawn = false;
    }
}

} // namespace qnctl
