#include "misc/TFDMisc.h"

TFDMisc::TFDMisc(QObject *owner) : QObject(owner) {}
TFDMisc::~TFDMisc() = default;
