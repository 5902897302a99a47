// The progress gauge along the bottom of the window: 9 pixels high, sky blue
// background, navy bar, no text. Positions are clamped to the range; a
// maximum below the minimum is refused.
#pragma once

#include "misc/UiHooks.h"

#include <QWidget>

class TProgressGauge : public QWidget, public IProgress {
    Q_OBJECT
public:
    static constexpr int kHeight = 9;
    static QColor backColor(); // sky blue
    static QColor foreColor(); // navy

    explicit TProgressGauge(QWidget *parent = nullptr);

    qint64 MinValue() const { return fMin; }
    qint64 MaxValue() const { return fMax; }
    qint64 Progress() const { return fPos; }
    // Adds to the position (clamped).
    void AddProgress(qint64 value) { setPosition(fPos + value); }

    // IProgress
    void setMaximum(qint64 maximum) override;
    void setPosition(qint64 position) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 fMin = 1;
    qint64 fMax = 100;
    qint64 fPos = 1;
};
