// The serial port, the socket and the timers want an application object on
// the test's thread; the first call makes one for the whole test program.
#pragma once

#include <QCoreApplication>

namespace qntest {

inline void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "qn_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace qntest
