/*
 * Turns the static group definitions into per-language hash tables, built once on the first
 * lookup, and answers code-to-text queries from them. find_ErrorMessage checks the code's band,
 * takes the first group whose range holds it, then reads that group's table for the language,
 * falling back to a generic text. Each built group sits at the same index as its definition in
 * errorGroups, which is how builtGroupOf pairs them. Language names map both ways through one
 * fixed table.
 */
#include "errors/ErrorCatalogue.h"

#include <QHash>

#include <algorithm>

#include <array>
#include <vector>

namespace qn::errors {

namespace {

constexpr int kLanguageCount = 5;

struct TLanguageName {
    TErrorLanguages language;
    const char *name;
};
constexpr TLanguageName kLanguageNames[kLanguageCount] = {
    {TErrorLanguages::Bulgarian, "Bulgarian"}, {TErrorLanguages::English, "English"},
    {TErrorLanguages::Russian, "Russian"},     {TErrorLanguages::Romanian, "Romanian"},
    {TErrorLanguages::Poland, "Poland"},
};

using TTextTable = QHash<qint32, QString>;

// A group's tables as they are looked up: written texts and generated ones together.
struct TBuiltGroup {
    // Indexed by the TErrorLanguages value; an empty slot means the group has no table for that
    // language.
    std::array<std::optional<TTextTable>, kLanguageCount> tables;
};

TTextTable tableOf(std::span<const TErrorEntry> entries)
{
    // A repeated code keeps its last entry's text, since insert replaces.
    TTextTable t;
    t.reserve(qsizetype(entries.size()));
    for (const TErrorEntry &e : entries)
        t.insert(e.code, QString::fromUtf8(e.text));
    return t;
}

TBuiltGroup buildGroup(const TErrorGroupDef &g)
{
    TTextTable english = tableOf(g.english);
    // The codes that have an English text, in range order (from the end nearer zero).
    std::vector<qint32> withText;
    // count starts at the written texts, so fillText only tops the group up to textCount: with 3
    // written and textCount 5, the first two untexted codes in range order get fillText.
    qint32 count = qint32(english.size());
    const qint32 step = g.first <= g.last ? 1 : -1;
    // Stopping on equality rather than a comparison lets one loop walk rising and falling ranges
    // alike.
    for (qint32 code = g.first;; code += step) {
        if (english.contains(code)) {
            withText.push_back(code);
        } else if (g.fillText && count < g.textCount) {
            english.insert(code, QString::fromUtf8(g.fillText));
            withText.push_back(code);
            ++count;
        }
        if (code == g.last)
            break;
    }

    TTextTable polish;
    if (!g.polish.empty()) {
        polish = tableOf(g.polish);
    } else {
        // Polish uses the English texts; a shorter Polish table lacks the last codes.
        const size_t n = g.polishTextCount < 0 ? withText.size() : std::min(withText.size(), size_t(g.polishTextCount));
        for (size_t i = 0; i < n; ++i)
            polish.insert(withText[i], english.value(withText[i]));
    }

    TBuiltGroup b;
    auto put = [&](TErrorLanguages language, const TTextTable &table) {
        if (g.hasLanguage(language))
            b.tables[size_t(language)] = table;
    };
    put(TErrorLanguages::Bulgarian, g.bulgarian.empty() ? english : tableOf(g.bulgarian));
    put(TErrorLanguages::English, english);
    put(TErrorLanguages::Russian, english);
    put(TErrorLanguages::Romanian, english);
    put(TErrorLanguages::Poland, polish);
    return b;
}

// Built once, on the first lookup; read only afterwards.
const std::vector<TBuiltGroup> &builtGroups()
{
    static const std::vector<TBuiltGroup> built = [] {
        std::vector<TBuiltGroup> v;
        v.reserve(errorGroups().size());
        for (const TErrorGroupDef *g : errorGroups())
            v.push_back(buildGroup(*g));
        return v;
    }();
    return built;
}

const TBuiltGroup *builtGroupOf(const TErrorGroupDef &group)
{
    // Matches by address, not content; a definition outside errorGroups gives nullptr.
    const auto groups = errorGroups();
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i] == &group)
            return &builtGroups()[i];
    return nullptr;
}

} // namespace

const TErrorGroupDef *find_ErrorGroup(qint32 code)
{
    // Codes outside these three bands are refused before any group is scanned.
    const bool pinPad = code >= 1 && code <= 52;
    const bool framework = code <= -1 && code >= -100000;
    const bool device = code <= -100001 && code >= -200000;
    if (!pinPad && !framework && !device)
        return nullptr;
    for (const TErrorGroupDef *g : errorGroups())
        if (g->contains(code))
            return g;
    return nullptr;
}

std::optional<QString> groupText(const TErrorGroupDef &group, qint32 code, TErrorLanguages language)
{
    const size_t index = size_t(language);
    if (index >= kLanguageCount)
        return std::nullopt;
    const TBuiltGroup *b = builtGroupOf(group);
    if (!b || !b->tables[index])
        return std::nullopt;
    // A code of the range without an entry yields QHash's default, an empty text.
    return b->tables[index]->value(code);
}

QString find_ErrorMessage(qint32 code, TErrorLanguages language)
{
    if (code == 0)
        return QStringLiteral("No error");
    const QString generic = QStringLiteral("General error/Unknown error. [%1]").arg(code);
    const TErrorGroupDef *group = find_ErrorGroup(code);
    if (!group)
        return generic;
    return groupText(*group, code, language).value_or(generic);
}

QString languageName(TErrorLanguages language)
{
    for (const TLanguageName &l : kLanguageNames)
        if (l.language == language)
            return QString::fromLatin1(l.name);
    return QString();
}

std::optional<TErrorLanguages> languageFromName(QStringView name)
{
    for (const TLanguageName &l : kLanguageNames)
        if (name.compare(QLatin1StringView(l.name), Qt::CaseInsensitive) == 0)
            return l.language;
    return std::nullopt;
}

} // namespace qn::errors
