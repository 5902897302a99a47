// What a technician does at the register to get past a refusal that depends
// on the register's state (the day not ended, a receipt open, the wrong mode),
// as one line to show below the refusal's own text and code.
#pragma once

#include <QString>

namespace qn::errors {

// The line for a register code; empty when the refusal does not depend on
// the register's state (or is not known to).
QString registerStateHint(int code);

// message, followed on a line of its own by the hint when the code has one.
QString withRegisterStateHint(int code, const QString &message);

} // namespace qn::errors
