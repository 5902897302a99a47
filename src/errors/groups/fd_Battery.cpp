// Battery, operator and register data: codes -102000 to -102018.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Nineteen texts, one per code from -102000 to -102018 with no gap, so the entry for code c is
// kEnglish[-102000 - c]; for example, -102009 is at index 9. Besides the battery, the texts cover
// operator, Bluetooth, display, printer, SD card and register setup faults.
constexpr TErrorEntry kEnglish[] = {
    {-102000, "Battery error: Low battery"},
    {-102001, "Battery error: Low battery warning"},
    {-102002, "Operator error: Wrong operator password"},
    {-102003, "ECR error: ID number is empty"},
    {-102004, "Bluetooth error: Bluetooth is not found"},
    {-102005, "Display error: Display is not connected"},
    {-102006, "Printer error: Printer is not connected"},
    {-102007, "SD card error: SD card not present"},
    {-102008, "SD card error: SD2 card not present"},
    {-102009, "ECR error: VAT rates is not set."},
    {-102010, "ECR error: Header lines are empty."},
    {-102011, "User is registered by VAT, but number of the user is not entered."},
    {-102012, "ECR error: FM number is empty"},
    {-102013, "ECR error: Serviceman name is empty"},
    {-102014, "ECR error: Serviceman ID is empty"},
    {-102015, "ECR error: Tax office ID is empty!"},
    {-102016, "ECR error: Wrong format"},
    {-102017, "ECR error: TAX number is empty"},
    {-102018, "ECR error: ID number is wrong"},
};
} // namespace

// textCount 19 equals both the number of kEnglish entries and the range size. Because .fillText is
// not named, it keeps its default. The languages mask ORs five kLang flags.
constinit const TErrorGroupDef g_fd_Battery{.unit = "errors.fd.Battery",
                                            .subject = "battery, operator and register data",
                                            .first = -102000,
                                            .last = -102018,
                                            .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                         kLangPoland,
                                            .english = kEnglish,
                                            .textCount = 19};

} // namespace qn::errors
