/*
 * Maps register refusal codes to one line of advice for the technician. The table pairs each code
 * with a text, and codes that need the same action share a constant. registerStateHint scans the
 * table, and withRegisterStateHint appends the hint it finds below the caller's message. Codes not
 * in the table get no hint, so the message passes unchanged.
 */
#include "errors/RegisterStateHints.h"

namespace qn::errors {

namespace {

constexpr const char *kEndTheDay = "At the register: print the daily (Z) report to end the day, then try again.";
constexpr const char *kDayTooLong =
    "At the register: more than 24 hours have passed since the day was opened; print the "
    "daily (Z) report, then try again.";
constexpr const char *kOpenReceipt = "At the register: finish or cancel the open receipt, then try again.";

struct THint {
    int code;
    const char *hint;
};

// The register's refusals on the article and logo commands that the
// technician can clear at the register.
constexpr THint kHints[] = {
    {52, kEndTheDay},      // End the day first
    {-110108, kEndTheDay}, // Day (shift) is open
    {-150202, kEndTheDay}, // Shift is started
    {-150204, kDayTooLong},
    {-111024, kDayTooLong},
    {-110811, kDayTooLong},
    {-111003, "At the register: finish or cancel any open receipt and switch to programming mode, then try again."},
    {-111015, kOpenReceipt},
    {-111046, kOpenReceipt},
    {-111047, kOpenReceipt},
    {-111018, "At the register: finish the payment of the open receipt, then try again."},
    {-112005, "At the register: switch to PC (programming) mode, then try again."},
    {-100007, "At the register: leave the training mode and select the normal mode, then try again."},
    {-110106, "At the register: leave the service mode, then try again."},
    {-150208, "At the register: enter the service mode, then try again."},
    {-112006, "At the register: load paper, then try again."},
    {-112007, "At the register: close the printer cover, then try again."},
};

} // namespace

QString registerStateHint(int code)
{
    // A linear scan returns the first matching entry; each code appears once in the table.
    for (const THint &h : kHints)
        if (h.code == code)
            return QString::fromLatin1(h.hint);
    return QString();
}

QString withRegisterStateHint(int code, const QString &message)
{
    const QString hint = registerStateHint(code);
    // Example: code -112006 with "Paper out" gives "Paper out" and, on the next line, the
    // load-paper advice; code 0 returns "Paper out" untouched.
    return hint.isEmpty() ? message : message + u'\n' + hint;
}

} // namespace qn::errors
