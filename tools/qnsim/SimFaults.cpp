/*
 * Turns textual fault rules into TSimFault objects and decides, request by request, whether a
 * rule's actions apply. parse fills a rule's conditions, counters and actions from comma-separated
 * terms and refuses a rule that has no action. consume runs matches and then advances the seen and
 * used counters kept in the rule itself, so one TSimFault instance must be asked for every request
 * for skip and times to count. merge folds one action set into another, and describe summarizes an
 * action set.
 */
#include "qnsim/SimFaults.h"

#include "qnsim/SimCodePage.h"

#include <QStringList>

namespace qnsim {

// Status bytes count as an action when any of them has a bit set; a zero delay, a zero SYN count
// and an absent code do not.
bool TSimFaultActions::any() const
{
    bool status = false;
    for (quint8 b : statusOr)
        status = status || b != 0;
    return nak || silent || badChecksum || wrongSeq || drop || deaf || mangle || synCount > 0 || delayMs > 0 ||
           busyEveryMs > 0 || trickleEveryMs > 0 || code || status;
}

// Flags and status masks are ORed, and SYN count and delay add up. Busy, trickle and code take o's
// value when o sets one. So delay=100 plus delay=50 gives 150, but busy=100 plus busy=20 gives 20.
void TSimFaultActions::merge(const TSimFaultActions &o)
{
    nak = nak || o.nak;
    silent = silent || o.silent;
    badChecksum = badChecksum || o.badChecksum;
    wrongSeq = wrongSeq || o.wrongSeq;
    drop = drop || o.drop;
    deaf = deaf || o.deaf;
    mangle = mangle || o.mangle;
    if (o.busyEveryMs)
        busyEveryMs = o.busyEveryMs;
    if (o.trickleEveryMs)
        trickleEveryMs = o.trickleEveryMs;
    synCount += o.synCount;
    delayMs += o.delayMs;
    if (o.code)
        code = o.code;
    for (size_t i = 0; i < statusOr.size(); ++i)
        statusOr[i] |= o.statusOr[i];
}

// Terms come in a fixed order, and the result is empty when nothing is set; status byte 3 with
// mask 0x04 prints as status=3:0x04.
QString TSimFaultActions::describe() const
{
    QStringList parts;
    if (nak)
        parts << QStringLiteral("nak");
    if (silent)
        parts << QStringLiteral("silent");
    if (synCount)
        parts << QStringLiteral("syn=%1").arg(synCount);
    if (delayMs)
        parts << QStringLiteral("delay=%1").arg(delayMs);
    if (badChecksum)
        parts << QStringLiteral("badsum");
    if (wrongSeq)
        parts << QStringLiteral("badseq");
    for (size_t i = 0; i < statusOr.size(); ++i)
        if (statusOr[i])
            parts << QStringLiteral("status=%1:0x%2").arg(i).arg(statusOr[i], 2, 16, QChar('0'));
    if (code)
        parts << QStringLiteral("code=%1").arg(*code);
    if (drop)
        parts << QStringLiteral("drop");
    if (busyEveryMs)
        parts << QStringLiteral("busy=%1").arg(busyEveryMs);
    if (trickleEveryMs)
        parts << QStringLiteral("trickle=%1").arg(trickleEveryMs);
    if (deaf)
        parts << QStringLiteral("deaf");
    if (mangle)
        parts << QStringLiteral("mangle");
    return parts.join(QChar(','));
}

namespace {

// Accepts only a complete number in [low, high] inclusive and leaves out untouched otherwise; base
// 0 reads a 0x prefix as hex and a leading 0 as octal.
bool toNumber(const QString &s, int low, int high, int &out, int base = 10)
{
    bool ok = false;
    const int v = s.toInt(&ok, base);
    if (!ok || v < low || v > high)
        return false;
    out = v;
    return true;
}

// B.b sets bit b of byte B, and B:M ORs mask M written in any base toNumber reads. For example,
// 2.5 gives byte 2 with mask 0x20. Both forms need text before the separator.
bool parseStatus(const QString &value, StatusBytes &status)
{
    int byte = 0;
    int bits = 0;
    const int dot = value.indexOf(QChar('.'));
    const int colon = value.indexOf(QChar(':'));
    if (dot > 0) {
        int bit = 0;
        if (!toNumber(value.left(dot), 0, 7, byte) || !toNumber(value.mid(dot + 1), 0, 7, bit))
            return false;
        bits = 1 << bit;
    } else if (colon > 0) {
        if (!toNumber(value.left(colon), 0, 7, byte) || !toNumber(value.mid(colon + 1), 0, 255, bits, 0))
            return false;
    } else {
        return false;
    }
    // ORing lets repeated status terms build up the same byte.
    status[size_t(byte)] |= quint8(bits);
    return true;
}

} // namespace

// Keys are case-insensitive, values are not. Any unreadable term rejects the whole rule and is
// named in error. A repeated scalar term overwrites the earlier one, while status terms
// accumulate.
std::optional<TSimFault> TSimFault::parse(const QString &text, QString *error)
{
    TSimFault f;
    auto bad = [&](const QString &why) -> std::optional<TSimFault> {
        if (error)
            *error = QStringLiteral("fault \"%1\": %2").arg(text, why);
        return std::nullopt;
    };
    // Empty pieces are dropped, so a text of commas alone counts as an empty rule.
    const QStringList terms = text.split(QChar(','), Qt::SkipEmptyParts);
    if (terms.isEmpty())
        return bad(QStringLiteral("empty rule"));
    for (const QString &raw : terms) {
        const QString term = raw.trimmed();
        const int eq = term.indexOf(QChar('='));
        const QString key = (eq < 0 ? term : term.left(eq)).toLower();
        const QString value = eq < 0 ? QString() : term.mid(eq + 1);
        const bool hasValue = eq >= 0;
        // When toNumber refuses a value, the chain falls through to the final else. Busy and
        // trickle without a value take 100 and 500 ms.
        int n = 0;
        if (key == QLatin1String("cmd") && hasValue && toNumber(value, 0, 0xFFFF, n))
            f.command = n;
        else if (key == QLatin1String("req") && hasValue && toNumber(value, 1, INT_MAX, n))
            f.request = n;
        else if (key == QLatin1String("sub") && hasValue)
            f.sub = toRegister(value);
        else if (key == QLatin1String("skip") && hasValue && toNumber(value, 0, INT_MAX, n))
            f.skip = n;
        else if (key == QLatin1String("times") && hasValue && toNumber(value, 0, INT_MAX, n))
            f.times = n;
        else if (key == QLatin1String("nak") && !hasValue)
            f.actions.nak = true;
        else if (key == QLatin1String("silent") && !hasValue)
            f.actions.silent = true;
        else if (key == QLatin1String("badsum") && !hasValue)
            f.actions.badChecksum = true;
        else if (key == QLatin1String("badseq") && !hasValue)
            f.actions.wrongSeq = true;
        else if (key == QLatin1String("drop") && !hasValue)
            f.actions.drop = true;
        else if (key == QLatin1String("deaf") && !hasValue)
            f.actions.deaf = true;
        else if (key == QLatin1String("mangle") && !hasValue)
            f.actions.mangle = true;
        else if (key == QLatin1String("busy") && (!hasValue || toNumber(value, 1, 600000, n)))
            f.actions.busyEveryMs = hasValue ? n : 100;
        else if (key == QLatin1String("trickle") && (!hasValue || toNumber(value, 1, 600000, n)))
            f.actions.trickleEveryMs = hasValue ? n : 500;
        else if (key == QLatin1String("syn") && hasValue && toNumber(value, 1, 1000000, n))
            f.actions.synCount = n;
        else if (key == QLatin1String("delay") && hasValue && toNumber(value, 0, 600000, n))
            f.actions.delayMs = n;
        else if (key == QLatin1String("code") && hasValue && toNumber(value, INT_MIN, INT_MAX, n))
            f.actions.code = n;
        else if (key == QLatin1String("status") && hasValue && parseStatus(value, f.actions.statusOr))
            ;
        else
            return bad(QStringLiteral("cannot read \"%1\"").arg(term));
    }
    // A rule such as cmd=107 alone has a condition but no action and is refused here.
    if (!f.actions.any())
        return bad(QStringLiteral(
            "no action (nak, silent, syn, delay, badsum, badseq, status, code, drop, busy, trickle, deaf, mangle)"));
    return f;
}

// Unset conditions match every request. sub is compared with the data up to the first TAB, or with
// all of the data when it has no TAB.
bool TSimFault::matches(int requestIndex, quint16 cmd, const QByteArray &data) const
{
    if (command >= 0 && command != cmd)
        return false;
    if (request >= 0 && request != requestIndex)
        return false;
    if (sub) {
        const int tab = data.indexOf('\t');
        if ((tab < 0 ? data : data.left(tab)) != *sub)
            return false;
    }
    return true;
}

// seen counts every match, skipped ones included, while used counts only those acted on. With
// skip=2,times=1 the first two matches return false, the third returns true and the fourth fails
// the times check. times=0 never fires.
bool TSimFault::consume(int requestIndex, quint16 cmd, const QByteArray &data)
{
    if (!matches(requestIndex, cmd, data))
        return false;
    if (++seen <= skip)
        return false;
    if (times >= 0 && used >= times)
        return false;
    ++used;
    return true;
}

} // namespace qnsim
