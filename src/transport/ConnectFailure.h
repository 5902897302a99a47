// What the user reads when a connection opened but the register was not
// identified on it, shared by the window and qnctl.
#pragma once

#include <QString>

class TFDConnector;

// The identification's failure on an open line, in words: which port and
// speed were tried and what the register did. Empty when the connector's last
// open did not fail at the identification.
//   where: the port as the user chose it ("COM 097", "/dev/ttyUSB0", "host:port")
//   baud:  the line speed, or 0 when it does not apply (TCP)
struct TConnectFailure {
    QString summary; // "The register did not answer on COM 097 at 9600 baud."
                     // or "The register on COM 097 at 9600 baud could not be identified."
    int causeCode = 0;
    QString causeText; // the cause's catalogue text; empty when it has none
    bool isEmpty() const { return summary.isEmpty(); }
};

TConnectFailure describeIdentificationFailure(const TFDConnector &connector, const QString &where, int baud);
