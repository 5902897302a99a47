// Fault injection: rules that make the register misbehave on chosen requests.
//
// A rule is a comma-separated list of terms, for example
//   cmd=107,sub=R,skip=2,times=1,code=-111003
// Conditions (all given ones must hold; none means every request):
//   cmd=N      command number
//   req=N      the N-th request received (1 = the first packet since start)
//   sub=TEXT   first data field (before the first TAB) equals TEXT
// Counting:
//   skip=N     let the first N matching requests pass untouched
//   times=N    act on at most N matching requests (default: all)
// Actions:
//   nak        answer NAK; the command is not executed
//   silent     send nothing; the command is not executed
//   syn=N      send N SYN bytes before the answer
//   delay=MS   answer MS milliseconds late (SYN bytes, if any, spread over the delay)
//   badsum     answer with a wrong checksum
//   badseq     answer with a wrong sequence number
//   status=B.b set bit b (0..7) of status byte B (0..7); repeatable
//   status=B:0xMM  OR the mask into status byte B
//   code=N     answer the result code N alone; the command is not executed
//   drop       close the line in the middle of the answer
//   busy[=MS]  SYN every MS ms (100) without end instead of an answer
//   trickle[=MS] a stray byte every MS ms (500) without end instead of an answer
//   deaf       stop reading the line: no answer, and nothing is read any more
//   mangle     every field of the answer replaced by text no field may hold
#pragma once

#include "qnsim/SimFraming.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qnsim {

struct TSimFaultActions {
    bool nak = false;
    bool silent = false;
    bool badChecksum = false;
    bool wrongSeq = false;
    bool drop = false;
    bool deaf = false;
    bool mangle = false;
    int synCount = 0;
    int delayMs = 0;
    int busyEveryMs = 0;    // endless SYN period; 0: off
    int trickleEveryMs = 0; // endless stray-byte period; 0: off
    std::optional<int> code;
    StatusBytes statusOr{};

    bool any() const;
    void merge(const TSimFaultActions &o);
    QString describe() const;
};

struct TSimFault {
    int command = -1; // -1: any
    int request = -1; // -1: any
    std::optional<QByteArray> sub;
    int skip = 0;
    int times = -1; // -1: unlimited
    TSimFaultActions actions;

    // Runtime counters.
    int seen = 0;
    int used = 0;

    // Parses the rule syntax above; nullopt and error on a mistake.
    static std::optional<TSimFault> parse(const QString &text, QString *error = nullptr);
    // Conditions only, without counting.
    bool matches(int requestIndex, quint16 cmd, const QByteArray &data) const;
    // Applies the counters; true when the actions take effect for this request.
    bool consume(int requestIndex, quint16 cmd, const QByteArray &data);
};

} // namespace qnsim
