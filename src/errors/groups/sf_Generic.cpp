// Generic codes: codes -1 to -25.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for the generic codes, listed from -1 downward. There are 22 entries, with -22
// skipped between -21 and -23.
constexpr TErrorEntry kEnglish[] = {
    {-1, "General error / Unknown error."},
    {-2, "Create error."},
    {-3, "Open error"},
    {-4, "Close error"},
    {-5, "Device or resource busy."},
    {-6, "Timeout expired."},
    {-7, "The operation is not supported."},
    {-8, "Memory allocation error."},
    {-9, "Invalid parameter."},
    {-10, "Input/Output error"},
    {-11, "CRC error."},
    {-12, "Flash memory error."},
    {-13, "EEPROM error"},
    {-14, "Device error."},
    {-15, "The operation is not implemented."},
    {-16, "The device or resource does not exists."},
    {-17, "Invalid command."},
    {-18, "Not exist object."},
    {-19, "No more items or operations"},
    {-20, "Command failed"},
    {-21, "Invalid command"},
    {-23,
     "Error which was obtained in GetStatus method. Some bits in the status bytes of the fiscal device was raised."},
};
// Bulgarian texts for the same 22 codes in the same order as kEnglish. The single textCount on the
// group record therefore describes this table too. A code added to one table needs a matching
// entry here.
constexpr TErrorEntry kBulgarian[] = {
    {-1, "Неизвестна грешка"},
    {-2, "Грешката възниква при създаването на някакъв обект."},
    {-3, "Грешка при отваряне."},
    {-4, "Грешка при затваряне."},
    {-5, "Устройството е заето в момента."},
    {-6, "Изход от процедура или метод по време. (Устройството не е отговорило в рамките на зададен предварително "
         "интервал.)"},
    {-7, "Операцията не се поддържа."},
    {-8, "Грешка при заделяне на памет."},
    {-9, "Невалиден параметър."},
    {-10, "Входно/изходна грешка."},
    {-11, "Грешка при изчисляване на чек сума."},
    {-12, "Flash memory error."},
    {-13, "EEPROM error"},
    {-14, "Device error."},
    {-15, "Операцията не е разрешена."},
    {-16, "The device or resource does not exists."},
    {-17, "Невалидна команда."},
    {-18, "Не е създаден обект."},
    {-19, "No more items or operations"},
    {-20, "Изпълнението на командата е неуспешно"},
    {-21, "Невалидна команда"},
    {-23, "Грешка, получена при вдигане на някой от флаговете в статус байтовете на фискалното устройство."},
};
// Polish texts for the same 22 codes in the same order as kEnglish and kBulgarian. Keeping the
// three tables aligned keeps textCount true for each of them.
constexpr TErrorEntry kPolish[] = {
    {-1, "Błąd ogólny."},
    {-2, "Utwórz błąd."},
    {-3, "Błąd otwarcia."},
    {-4, "Błąd zamknięcia."},
    {-5, "Praca w toku."},
    {-6, "Limit czasu upłynął."},
    {-7, "Operacja niedozwolona."},
    {-8, "Błąd pamięci."},
    {-9, "Niewłaściwy parametr."},
    {-10, "Błąd wejścia/wyjścia."},
    {-11, "Błąd CRC."},
    {-12, "Błąd pamięci CRC."},
    {-13, "Błąd EEPROM."},
    {-14, "Błąd urządzenia."},
    {-15, "Operacja nie jest zaimplementowana."},
    {-16, "Nieodnaleziono urządzenia."},
    {-17, "Niepoprawne polecenie."},
    {-18, "Obiekt nie istnieje."},
    {-19, "Operacja nie powiodła się."},
    {-20, "Operacja nie powiodła się."},
    {-21, "Niepoprawna komenda."},
    {-23, "Błąd."},
};
} // namespace

// This is the one group shown with Bulgarian and Polish tables attached beside English. first -1
// and last -25 enclose -22, -24 and -25, which have no entry in any table, so textCount is 22
// rather than 25. Designated initializers must appear in member declaration order. That is why
// .bulgarian and .polish sit between .english and .textCount, and any newly named member must keep
// that order.
constinit const TErrorGroupDef g_sf_Generic{.unit = "errors.sf.Generic",
                                            .subject = "generic codes",
                                            .first = -1,
                                            .last = -25,
                                            .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                         kLangPoland,
                                            .english = kEnglish,
                                            .bulgarian = kBulgarian,
                                            .polish = kPolish,
                                            .textCount = 22};

} // namespace qn::errors
