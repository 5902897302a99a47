/*
 * Keeps the VR-71QN description tables as constexpr arrays in an unnamed namespace and hands them
 * out through accessor functions that return spans over them. The arrays have static storage, so
 * each span stays valid for the whole run and callers read the rows in table order without copying
 * them. The PCR table pairs numeric codes with names. The OPOS table gives each property its
 * access, the state after which it may be used, its version and its initial value text. The status
 * table marks, per error-checking level, which byte and bit count. No call order is needed: the
 * data is fixed at compile time and no function here keeps state.
 */
#include "fd/model/VR71QNData.h"

#include <iterator>

namespace vr71qn {
namespace {

using enum TRWType;
using enum TMayUseAfter;

// clang-format off
constexpr PcrEntry kPcrEntries[] = {
    {10001, "last_ErrorCode"},
    {10002, "last_ErrorMessage"},

    {21001, "eSBit_GeneralType_1"},
    {21002, "eSBit_GeneralType_2"},
    {21003, "eSBit_Command_SyntaxError"},
    {21003, "eSBit_Command_InvalidCode"},
    {21004, "eSBit_Command_NotPermited"},
    {21005, "eSBit_Command_Overflow"},
    {21006, "eSBit_Full_EJournal"},
    {21007, "eSBit_Full_FiscalMemory"},
    {21008, "eSBit_OutOf_Paper"},
    {21009, "eSBit_WriteError"},

    {22001, "iSBit_OpenedReceipt_Fiscal"},
    {22002, "iSBit_OpenedReceipt_NonFiscal"},
    {22003, "iSBit_NearlyFull_EJournal"},
    {22004, "iSBit_NearlyFull_FiscalMemory"},
    {22005, "iSBit_Setted_SerialNumber"},
    {22006, "iSBit_Setted_TaxNumber"},
    {22007, "iSBit_Setted_TaxRates"},
    {22008, "iSBit_Formatted_FiscalMemory"},
    {22009, "iSBit_DeviceIsFiscalized"},

    {23001, "active_RS232Connection"},
    {23002, "active_TCPIPConnection"},
    {23003, "num_ZReport"},
    {23004, "num_ResetCount"},
    {23005, "num_VatChanges"},
    {23006, "needed_ZReport"},

    {30001, "support_RS232"},
    {30002, "support_TCPIP"},
    {30003, "support_ProgramedItems"},
    {30004, "support_ZReport"},
    {30005, "support_XReport"},
    {30006, "support_ReportsByPeriod"},
    {30007, "support_VoidPerSell"},
    {30008, "support_CancelReceipt"},
    {30009, "support_Invoices"},
    {30020, "support_DSTTime"},
    {30021, "support_Info_Owner"},
    {30022, "support_Info_NRE"},
    {30023, "support_Service"},
    {30024, "support_POSSoftware"},
    {30025, "support_DifferentPaperSize"},
    {30026, "support_PinPad_Velmar_001"},

    {51001, "max_FiscalMemoryRecords"},
    {51002, "max_ProgramedItem_SinglePrice"},
    {51003, "max_ProgramedItem_Quantity"},
    {51004, "max_FreeSell_SinglePrice"},
    {51005, "max_FreeSell_Quantity"},
    {51006, "max_FreeSell_RowPrice"},
    {51007, "max_Sell_Adjustment_Sum"},
    {51008, "max_Sell_Adjustment_Percent"},
    {51009, "max_Receipt_Adjustment_Sum"},
    {51010, "max_Receipt_Adjustment_Percent"},
    {51011, "max_Receipt_RowsCount"},
    {51012, "max_Receipt_SalesCount"},
    {51013, "max_ZReport_Sum"},
    {51014, "max_ZReport_SalesCount"},
    {51016, "max_InOut_Sum"},

    {52001, "sdn_Sum_ZReport"},
    {52002, "sdn_Sum_InOut"},
    {52003, "sdn_Sum_InOut"},
    {52004, "sdn_Sum_RowPrice"},
    {52005, "sdn_Sum_RowPrice_Correction"},
    {52006, "sdn_Sum_Total"},
    {52007, "sdn_Sum_SinglePrice"},
    {52008, "sdn_Sum_SubTotal"},
    {52009, "sdn_Sum_SubTotal_Correction"},
    {52010, "sdn_Quantity_PerSell"},
    {52011, "sdn_Quantity_ProgrammedItem"},

    {53001, "country_Code"},
    {53002, "country_Name"},
    {53003, "country_DealerCode"},
    {53004, "codePage_BaseValue"},
    {53005, "codePage_Custom"},
    {53006, "codePage_CustomCode"},
    {53007, "count_TaxRates"},

    {54001, "obligatory_ProgrammedItems"},
    {54002, "obligatory_Report_Daily_Z"},
    {54003, "obligatory_Report_PerMonth"},
    {54004, "obligatory_Report_PerYear"},
    {54005, "obligatory_Header"},
    {54006, "obligatory_Footer"},
    {54007, "obligatory_Invoices_CustomerInfo"},
    {54008, "obligatory_CorrectDateAndTime"},
    {54009, "obligatory_Setted_TaxRates"},
    {54020, "obligatory_Setted_DST"},
    {54021, "obligatory_Fiscalisation"},
    {54022, "obligatory_NRE_Registration"},
    {54023, "obligatory_ServiceContract"},
    {54024, "obligatory_FiscalReceipt_ForSale"},

    {71001, "device_Type"},
    {71002, "device_Model"},
    {72003, "firmware_Version"},
    {72004, "firmware_Revision"},
    {72005, "firmware_Date"},
    {72006, "firmware_CheckSum"},

    {73101, "id_Serial"},
    {73102, "id_FM"},
    {73103, "id_CPU"},
    {73201, "id_IMEI"},
    {73202, "id_IMSI"},
    {73301, "id_MAC"},
    {73302, "id_IPAddress"},
    {73303, "id_Port"},
    {73400, "id_POSSoftware"},
    {73501, "nre_CertificateNumber"},
    {73502, "nre_RegistrationNumber"},
    {73503, "nre_StartExploatationDate"},
    {73801, "nre_Owner"},
    {73802, "nre_Owner_AddressCompany"},
    {73803, "nre_OwnerAddressObject"},
    {73804, "nre_Owner_EIK"},
    {73805, "nre_Service_EIK"},
    {73901, "nre_Service_EIK"},
    {73902, "nre_Service_ExpirationDate"},

    {810001, "rs232_ComPort_FiscalDevice"},
    {810002, "rs232_BaudRate_FiscalDevice"},
    {810003, "rs232_ComPort_PinPad"},
    {810004, "rs232_BaudRate_PinPad"},
    {820000, "lan_DHCPEnabled"},
    {820001, "lan_NetMask"},
    {820002, "lan_DefaultGateway"},
    {820003, "lan_DNS_Primary"},
    {820004, "lan_DNS_Second"},

    {91001, "communication_Type"},
    {91002, "repeat_Count"},
    {91003, "read_TimeOut"},
    {91004, "exit_ByTime_Active"},
    {91005, "exit_ByTime_Value"},
    {92001, "debug_Mode"},
    {92002, "logValue_Path"},
    {92003, "logValue_FileName"},
};

// name, access, usable after, version, value
constexpr OposProperty kOposProperties[] = {
    // Booleans
    {"AutoDisable", rwt_ReadWrite, mua_NotSupported, "1.3", "False"},
    {"Claimed", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"DataEventEnabled", rwt_ReadWrite, mua_NotSupported, "1.3", "False"},
    {"DeviceEnabled", rwt_ReadWrite, mua_OpenClaim, "1.3", "False"},
    {"FreezeEvents", rwt_ReadWrite, mua_Open, "1.3", "False"},
    {"AsyncMode", rwt_ReadWrite, mua_Open, "1.3", "False"},
    {"CheckTotal", rwt_ReadWrite, mua_Open, "1.3", "False"},
    {"CoverOpen", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
    {"DayOpened", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
    {"DuplicateReceipt", rwt_ReadWrite, mua_Open, "1.3", "False"},
    {"FlagWhenIdle", rwt_ReadWrite, mua_Open, "1.3", "False"},
    {"JrnEmpty", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
    {"JrnNearEnd", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
    {"RecEmpty", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
    {"RecNearEnd", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
    {"SlpEmpty", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
    {"SlpNearEnd", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
    {"TrainingModeActive", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
    {"CapCompareFirmwareVersion", rwt_ReadOnly, mua_Open, "1.9", "True"},
    {"CapStatisticsReporting", rwt_ReadOnly, mua_Open, "1.8", "False"},
    {"CapUpdateFirmware", rwt_ReadOnly, mua_Open, "1.9", "False"},
    {"CapUpdateStatistics", rwt_ReadOnly, mua_Open, "1.8", "False"},
    {"CapAdditionalHeader", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapAdditionalLines", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapAdditionalTrailer", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapAmountAdjustment", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapAmountNotPaid", rwt_ReadOnly, mua_Deprecated, "1.3", "False"},
    {"CapChangeDue", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapCheckTotal", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapCoverSensor", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapDoubleWidth", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapDuplicateReceipt", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapEmptyReceiptIsVoidable", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapFiscalReceiptStation", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapFiscalReceiptType", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapFixedOutput", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapHasVatTable", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapIndependentHeader", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapItemList", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapJrnEmptySensor", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapJrnNearEndSensor", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapJrnPresent", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapMultiContractor", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapNonFiscalMode", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapOnlyVoidLastItem", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapOrderAdjustmentFirst", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapPackageAdjustment", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapPercentAdjustment", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapPositiveAdjustment", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapPositiveSubtotalAdjustment", rwt_ReadOnly, mua_Open, "1.11", "False"},
    {"CapPostPreLine", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapPowerLossReport", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapPredefinedPaymentLines", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapReceiptNotPaid", rwt_ReadOnly, mua_Open, "1.3", "False"},
    // Spelled without the "Rec" prefix the standard gives this capability.
    {"CapEmptySensor", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapRecNearEndSensor", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapRecPresent", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapRemainingFiscalMemory", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapReservedWord", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSetCurrency", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapSetHeader", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSetPOSID", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSetStoreFiscalID", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSetTrailer", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSetVatTable", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSlpEmptySensor", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSlpFiscalDocument", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSlpFullSlip", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSlpNearEndSensor", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSlpPresent", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSlpValidation", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSubAmountAdjustment", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSubPercentAdjustment", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapSubtotal", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapTotalizerType", rwt_ReadOnly, mua_Open, "1.6", "False"},
    {"CapTrainingMode", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapValidateJournal", rwt_ReadOnly, mua_Open, "1.3", "False"},
    {"CapXReport", rwt_ReadOnly, mua_Open, "1.3", "false"}, // lower case in the list, still a Boolean
    // Integers
    {"DataCount", rwt_ReadOnly, mua_NotSupported, "1.3", "0"},
    {"OutputID", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"PowerNotify", rwt_ReadWrite, mua_Open, "1.3", "0"},
    {"PowerState", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"State", rwt_ReadOnly, mua_Always, "1.3", "0"},
    {"DeviceControlVersion", rwt_ReadOnly, mua_Always, "1.3", "0"},
    {"DeviceServiceVersion", rwt_ReadOnly, mua_Open, "1.3", "0"},
    // A text in the standard; its value "0" files it among the integers.
    {"PhysicalDeviceName", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"ActualCurrency", rwt_ReadOnly, mua_OpenClaimEnable, "1.6", "0"},
    {"AmountDecimalPlaces", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "0"},
    {"ContractorId", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", "0"},
    {"CountryCode", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "0"},
    {"DateType", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", "0"},
    {"DescriptionLength", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"ErrorLevel", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"ErrorOutID", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "0"},
    {"ErrorState", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"ErrorStation", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"FiscalReceiptStation", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", "0"},
    {"FiscalReceiptType", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", "0"},
    {"MessageLength", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"MessageType", rwt_ReadWrite, mua_Open, "1.6", "0"},
    {"NumHeaderLines", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"NumTrailerLines", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"NumVatRates", rwt_ReadOnly, mua_Open, "1.3", "0"},
    {"PrinterState", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "0"},
    {"QuantityDecimalPlaces", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "0"},
    {"QuantityLength", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "0"},
    {"RemainingFiscalMemory", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "0"},
    {"SlipSelection", rwt_ReadWrite, mua_OpenClaimEnable, "1.3", "0"},
    {"TotalizerType", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", "0"},
    {"CapPowerReporting", rwt_ReadOnly, mua_Open, "1.3", "0"},
    // Texts
    {"CheckHealthText", rwt_ReadOnly, mua_Open, "1.3", ""},
    {"DeviceControlDescription", rwt_ReadOnly, mua_Always, "1.3", ""},
    {"DeviceServiceDescription", rwt_ReadOnly, mua_Open, "1.3", ""},
    {"PhysicalDeviceDescription", rwt_ReadOnly, mua_Open, "1.3", ""},
    {"AdditionalHeader", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", ""},
    {"AdditionalTrailer", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", ""},
    {"ChangeDue", rwt_ReadWrite, mua_Open, "1.6", ""},
    {"ErrorString", rwt_ReadOnly, mua_Open, "1.3", ""},
    {"PostLine", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", ""},
    {"PredefinedPaymentLines", rwt_ReadOnly, mua_Open, "1.3", ""},
    {"PreLine", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", ""},
    {"ReservedWord", rwt_ReadOnly, mua_Open, "1.3", ""},
};

// byte, bit, production, development and test, service, end user
constexpr StatusBitErrorFlags kStatusBitErrorFlags[] = {
    {0, 6, false, true,  false, true},
    {0, 5, false, true,  false, true},
    {0, 4, true,  true,  false, true},
    {0, 1, true,  true,  true,  true},
    {0, 0, true,  true,  true,  true},
    {1, 1, true,  true,  false, true},
    {1, 0, true,  true,  false, true},
    {2, 2, false, false, false, true},
    {2, 0, false, true,  false, true},
    {4, 6, true,  true,  false, true},
    {4, 5, true,  true,  false, true},
    {4, 4, true,  true,  false, true},
    {4, 0, true,  true,  false, true},
};
// clang-format on

static_assert(std::size(kPcrEntries) == 132);
// The two asserts fix the table lengths at compile time, so adding or dropping a row without
// updating the promised counts stops the build. They count rows, not distinct codes or names, so
// the repeated 21003 and the repeated names each count once per row. The status table has no such
// check.
static_assert(std::size(kOposProperties) == 122);

} // namespace

// The span's length comes from the array type, so nothing else tracks the count. Rows are in table
// order, not sorted by code: 810001 through 820004 come before 91001, so a lookup by code has to
// scan. With 21003 listed twice, a scan that stops at the first match finds
// eSBit_Command_SyntaxError and never eSBit_Command_InvalidCode.
std::span<const PcrEntry> pcrEntries()
{
    return kPcrEntries;
}

// Works on any int, whether or not the code is in the table.
QString pcrCodeText(int code)
{
    // Field width 9, base 10 and '0' as fill right-align the number. The width is a minimum, so
    // 810001 becomes "000810001" and a code of ten or more digits comes out whole, not cut to
    // nine.
    return QStringLiteral("%1").arg(code, 9, 10, QLatin1Char('0'));
}

// The rwt_ and mua_ values in these rows appear unqualified because of the using enum declarations
// at the top of the unnamed namespace.
std::span<const OposProperty> oposProperties()
{
    return kOposProperties;
}

// Each row names one byte and bit, then four flags in the field order of StatusBitErrorFlags. For
// example, the row for byte 2 bit 2 sets only endUser, so that bit counts at the end-user level
// alone. Every row sets endUser, and only byte 0 bits 1 and 0 also set service. Byte 3 has no row,
// and within each byte the bits run from high to low.
std::span<const StatusBitErrorFlags> statusBitErrorFlags()
{
    return kStatusBitErrorFlags;
}

} // namespace vr71qn
