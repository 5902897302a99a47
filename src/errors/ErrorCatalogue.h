// The error message catalogue: every error code the framework knows, grouped
// by ranges, with its text in each language the group supports.
#pragma once

#include "errors/CommonErrorTypes.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace qn::errors {

// One text of a group's table; the text is UTF-8.
struct TErrorEntry {
    qint32 code;
    const char *text;
};

// Language bits of TErrorGroupDef::languages.
enum : quint8 {
    kLangBulgarian = 1u << 0,
    kLangEnglish = 1u << 1,
    kLangRussian = 1u << 2,
    kLangRomanian = 1u << 3,
    kLangPoland = 1u << 4,
};
constexpr quint8 languageBit(TErrorLanguages language)
{
    return quint8(1u << unsigned(language));
}

// A group: a contiguous range of codes with one text table per supported
// language. Russian and Romanian always use the English texts; Bulgarian and
// Polish have texts of their own where the group gives them.
struct TErrorGroupDef {
    const char *unit = "";                    // name of the group, e.g. "errors.fd.RegMode"
    const char *subject = "";                 // what the codes are about
    qint32 first = 0;                         // the end of the range nearer zero
    qint32 last = 0;                          // the other end (inclusive); equal to first for one code
    quint8 languages = 0;                     // kLang* bits of the languages the group has a table for
    std::span<const TErrorEntry> english{};   // the texts written out, in range order
    std::span<const TErrorEntry> bulgarian{}; // own Bulgarian texts; empty: the English ones
    std::span<const TErrorEntry> polish{};    // own Polish texts; empty: the English ones
    const char *fillText = nullptr;           // set: codes without a written text get this one ...
    int textCount = 0;                        // ... until the group has this many texts
    int polishTextCount = -1;                 // texts of the Polish table; -1: textCount

    qint32 lowest() const { return first < last ? first : last; }
    qint32 highest() const { return first < last ? last : first; }
    bool contains(qint32 code) const { return code >= lowest() && code <= highest(); }
    bool hasLanguage(TErrorLanguages language) const { return (languages & languageBit(language)) != 0; }
};

// Every group, ordered by range (PIN pad results first, then descending codes).
std::span<const TErrorGroupDef *const> errorGroups();

// The group whose range holds code: 1 to 52, -1 to -100000 and -100001 to
// -200000 are looked up in the groups' ranges; any other code has none.
const TErrorGroupDef *find_ErrorGroup(qint32 code);

// The group's text of code in a language: nullopt when the group has no table
// for the language, an empty text when the table has no entry for the code.
std::optional<QString> groupText(const TErrorGroupDef &group, qint32 code, TErrorLanguages language);

// The text of code in language; never fails. 0 is "No error" in every
// language; a code outside every group, or in a group without a table for
// the language, gives "General error/Unknown error. [code]"; a code of a
// group's range that has no text gives an empty text.
QString find_ErrorMessage(qint32 code, TErrorLanguages language);

// "Bulgarian", "English", "Russian", "Romanian", "Poland".
QString languageName(TErrorLanguages language);
// The language of a name as above (letter case ignored); nullopt for others.
std::optional<TErrorLanguages> languageFromName(QStringView name);

} // namespace qn::errors
