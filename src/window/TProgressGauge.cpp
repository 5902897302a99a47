/*
 * Paints a flat bar whose filled width is the position's share of the min..max range. The setters
 * clamp and repaint only when the stored position changes.
 */
#include "window/TProgressGauge.h"

#include <QPainter>

QColor TProgressGauge::backColor()
{
    return QColor(0xA6, 0xCA, 0xF0);
}

QColor TProgressGauge::foreColor()
{
    return QColor(0x00, 0x00, 0x80);
}

TProgressGauge::TProgressGauge(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TProgressGauge::setMaximum(qint64 maximum)
{
    if (maximum < fMin)
        return;
    fMax = maximum;
    // The current position is clamped again to the new maximum.
    setPosition(fPos);
}

void TProgressGauge::setPosition(qint64 position)
{
    const qint64 p = qBound(fMin, position, fMax);
    if (p == fPos)
        return;
    fPos = p;
    update();
}

void TProgressGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), backColor());
    const qint64 span = fMax - fMin;
    const double part = span > 0 ? double(fPos - fMin) / double(span) : 0.0;
    // Rounded to the nearest pixel. With min 1, max 101, position 51 and width 200, the fill is
    // 100 pixels.
    const int w = int(width() * part + 0.5);
    if (w > 0)
        p.fillRect(QRect(0, 0, w, height()), foreColor());
}
