// Taking a command's answer apart into its output parameters.
#pragma once

#include <QString>
#include <QStringList>

class TIOParameters;

namespace fdcmd {

// Whether any output parameter is delimited by position / carries pedal data.
bool anyPositionDelimiter(const TIOParameters &out);
bool anyPedalData(const TIOParameters &out);

// Parameter i gets field i while both exist.
void parseByFields(TIOParameters &out, const QStringList &fields);
// Parameter 0 gets the first character of field 0, parameter 1 the rest of
// field 0, parameter i (from 2) field i - 1, each while its source field exists.
void parseByPedalData(TIOParameters &out, const QStringList &fields);
// Consumes the output text parameter by parameter according to each
// parameter's delimiter. fields is emptied; without a utility component the
// whole text becomes the one field and the value of parameter 0.
void parseByDelimiterAttributes(TIOParameters &out, const QString &text, QStringList &fields, bool haveMisc);
// "L,rest" (parts 2) or "L,a,b" (parts 3): 0, or the answer-format error code
// when a comma is missing.
int parseCommaStructured(TIOParameters &out, const QString &text, int parts);

} // namespace fdcmd
