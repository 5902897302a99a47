/*
 * Turns the identification failure the connector recorded into words: code 0 gives an empty
 * result, a code equal to kTimeout the "did not answer" summary, and any other code the "could not
 * be identified" one.
 */
#include "transport/ConnectFailure.h"

#include "transport/TFDConnector.h"

namespace {

constexpr int kTimeout = -6;
constexpr int kOpenError = -3;

} // namespace

TConnectFailure describeIdentificationFailure(const TFDConnector &connector, const QString &where, int baud)
{
    TConnectFailure f;
    const int code = connector.identificationFailureCode();
    if (code == 0)
        return f;
    // A baud of 0 leaves the speed out, giving "host:port" alone.
    const QString place = baud > 0 ? QStringLiteral("%1 at %2 baud").arg(where).arg(baud) : where;
    if (code == kTimeout)
        f.summary = QStringLiteral("The register did not answer on %1.").arg(place);
    else
        f.summary = QStringLiteral("The register on %1 could not be identified.").arg(place);
    f.causeCode = code;
    f.causeText = code == kOpenError ? QString() : connector.identificationFailureMessage();
    return f;
}
