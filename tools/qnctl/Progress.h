// Terminal progress bar on stderr: count, rate and time left. Drawn only when
// stderr is a terminal and --quiet was not given; redrawn at most ten times a
// second so that it costs nothing on a fast loop.
#pragma once

#include "misc/UiHooks.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace qnctl {

class Progress : public IProgress {
public:
    // label: what is counted ("items", "lines"); enabled: false for --quiet.
    Progress(const QString &label, bool enabled, FILE *out = stderr);
    ~Progress() override; // ends the bar's line

    void setLabel(const QString &label) { fLabel = label; }
    void setMaximum(qint64 maximum) override;
    void setPosition(qint64 position) override;
    // Ends the bar's line (before printing a message under it).
    void finish();
    bool visible() const { return fEnabled; }
    // How far the current loop got: steps done and the loop's length (0: no loop yet).
    qint64 done() const { return fPosition >= fMaximum ? fMaximum : qMax<qint64>(fPosition - 1, 0); }
    qint64 maximum() const { return fMaximum; }

    // The bar's text for a state (no terminal codes), for tests.
    static QString render(qint64 done, qint64 total, double elapsedSeconds, int width = 30);

private:
    void draw(bool force);

    QString fLabel;
    bool fEnabled;
    FILE *fOut;
    QElapsedTimer fClock;
    qint64 fLastDrawMs = -1;
    qint64 fMaximum = 0;
    qint64 fPosition = 0;
    bool fDrawn = false;
};

} // namespace qnctl
