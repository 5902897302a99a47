// A pseudo-terminal for tests: the test holds the master side, the code under
// test opens the slave path. Closed when the object goes.
#pragma once

#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace qntest {

class PseudoTerminal {
public:
    // raw: the master side passes bytes through unchanged (no echo, no line editing).
    explicit PseudoTerminal(bool raw = false)
    {
        fMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fMaster < 0 || ::grantpt(fMaster) != 0 || ::unlockpt(fMaster) != 0)
            return;
        if (const char *name = ::ptsname(fMaster))
            fSlavePath = QString::fromLocal8Bit(name);
        termios t{};
        if (raw && ::tcgetattr(fMaster, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fMaster, TCSANOW, &t);
        }
    }
    ~PseudoTerminal() { closeMaster(); }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool ok() const { return fMaster >= 0 && !fSlavePath.isEmpty(); }
    const QString &slavePath() const { return fSlavePath; }
    int master() const { return fMaster; }

    void closeMaster()
    {
        if (fMaster >= 0)
            ::close(fMaster);
        fMaster = -1;
    }

private:
    int fMaster = -1;
    QString fSlavePath;
};

} // namespace qntest
