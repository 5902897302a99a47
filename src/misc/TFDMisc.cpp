#include "misc/TFDMisc.h"

#include <QCoreApplication>
#include <QThread>

// The component itself; its operations live in TFDMisc_*.cpp by subject.

TFDMisc::TFDMisc(QObject *owner) : QObject(owner) {}
TFDMisc::~TFDMisc() = default;

void TFDMisc::pumpMessages()
{
    if (fPump) {
        fPump->processEvents();
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        QCoreApplication::processEvents();
}
