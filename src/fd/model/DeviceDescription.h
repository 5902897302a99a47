// A plain-text listing of a device component's description: identity, code
// page, packet format, status bits, parameter codes and OPOS properties.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class TFiscalDevice;

namespace devicedescription {

// Section names accepted by writeDescription; an empty list means all of them.
QStringList sectionNames(); // "general", "status", "pcr", "opos"

// Writes the chosen sections. Unknown section names are ignored (check with
// sectionNames()).
void writeDescription(QTextStream &out, const TFiscalDevice &device, const QStringList &sections = {});

} // namespace devicedescription
