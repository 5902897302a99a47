#include "fd/model/StatusBitTexts.h"

namespace {

struct BitTexts {
    int byteIndex;
    int bitIndex;
    const char16_t *first;
    const char16_t *second;
};

// Bits with a meaning of their own. "#" marks the errors that the general error bit (byte 0,
// bit 5) collects, "*" those that byte 4 bit 5 collects.
constexpr BitTexts kBitTexts[] = {
    {0, 6, u"Cover is open", u"Capac deschis."},
    {0, 5, u"General error - this is OR of all errors marked with #",
     u"Eroare Generala - Afisare asociata pentru erorile marcate cu #."},
    {0, 4, u"# Failure in printing mechanism", u"# Eroare mecanism tiparire."},
    {0, 3, u"No client display connected", u"Afisaj client deconectat."},
    {0, 2, u"The real time clock is not synchronized", u"Ceas intern desincronizat."},
    {0, 1, u"# Command code is invalid", u"# Cod comanda invalid."},
    {0, 0, u"# Syntax error", u"# Eroare sintaxa."},
    {1, 2, u"More than 24 hours after day opening", u"Depasire 24 ore de la ultima vanzare."},
    {1, 1, u"# Command is not permitted", u"# Comanda nepermisa."},
    {1, 0, u"# Overflow during command execution", u"# depasire de memorie in timpul executiei."},
    {2, 5, u"Nonfiscal receipt is open", u"Bon nefiscal deschis."},
    {2, 4, u"EJ nearly full", u"JE aproape plin."},
    {2, 3, u"Fiscal receipt is open", u"Bon fiscal deschis."},
    {2, 2, u"EJ is full", u"JE plin."},
    {2, 1, u"Paper near end", u"Se termina hartia."},
    {2, 0, u"# End of paper", u"# Sfarsit hartie."},
    {4, 6, u"Fiscal memory is not found or damaged", u"Memorie fiscala inexistenta sau defecta."},
    // Kept character for character: the first text has the Cyrillic letter U+0438 for "and", and
    // both texts quote the star with typographic single quotes (U+2018, U+2019).
    {4, 5, u"OR of all errors marked with \u2018*\u2019 from Bytes 4 \u0438 5",
     u"Afisare asociata pentru erorile marcate cu \u2018*\u2019 la octetii 4 si 5."},
    {4, 4, u"* Fiscal memory is full", u"* Memorie Fiscala plina."},
    {4, 3, u"There is space for less than 60 reports in Fiscal memory",
     u"Spatiu in MF pentru mai putin de 60 rapoarte."},
    {4, 2, u"Serial number and number of FM are set", u"Serie de fabricatie si seria fiscala inscrise in MF."},
    {4, 1, u"Tax number is set", u"CUI inscris in MF."},
    {4, 0, u"* Error accessing data in the FM", u"* Eroare la accesarea datelor din MF."},
    {5, 4, u"VAT are set at least once", u"TVA inscris cel putin odata."},
    {5, 3, u"Device is fiscalized", u"Aparat fiscalizat."},
    {5, 1, u"FM is formated", u"MF formatata."},
};

QString text(const char16_t *s)
{
    return QString::fromUtf16(s);
}

} // namespace

QString statusBitText(int byteIndex, int bitIndex, int setNumber)
{
    if (byteIndex < 0 || byteIndex > 7 || bitIndex < 0 || bitIndex > 7)
        return QString();
    const bool second = setNumber == 1;
    for (const auto &t : kBitTexts)
        if (t.byteIndex == byteIndex && t.bitIndex == bitIndex)
            return text(second ? t.second : t.first);
    // Bits without a meaning of their own read as constants; the wording differs per byte.
    switch (byteIndex) {
    case 6:
        return bitIndex == 7 ? QStringLiteral("Always 1") : QStringLiteral("Always 0");
    case 7:
        if (bitIndex == 7)
            return QStringLiteral("Always 1.");
        return bitIndex == 2 ? QStringLiteral("Always 0") : QStringLiteral("Always 0.");
    default: // bytes 0 to 5
        if (bitIndex == 7)
            return second ? QStringLiteral("Permanent 1.") : QStringLiteral("Always 1");
        return second ? QStringLiteral("Permanent 0.") : QStringLiteral("Always 0");
    }
}
