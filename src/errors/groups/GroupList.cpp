// The catalogue's groups in the order of their ranges.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {

namespace {
// The table stores addresses of the extern definitions rather than their values, and an address is
// a constant expression, so constinit holds across translation units without any group being
// initialized first. Its 51 entries follow the header's order; for example, fd_Common ends at
// -101016 before fd_Battery starts at -102000.
constinit const TErrorGroupDef *const kGroups[] = {
    &g_PinPadEngine,
    &g_sf_Generic,
    &g_sf_Mifare,
    &g_sf_CommandChecks,
    &g_sf_PinPadCommunication,
    &g_sf_VoucherService,
    &g_sf_ClientConnection,
    &g_sf_UpdateDeviceRecords,
    &g_sf_UpdateDeviceLists,
    &g_sf_FirmwareHeader,
    &g_sf_FileUpload,
    &g_sf_Components,
    &g_sf_UpdateTaskDates,
    &g_sf_ProductionDB,
    &g_sf_LogoTransfer,
    &g_sf_DatabaseServices,
    &g_fd_Generic,
    &g_fd_FM,
    &g_fd_PrinterDrivers,
    &g_fd_System,
    &g_fd_Common,
    &g_fd_Update,
    &g_fd_Battery,
    &g_fd_PLU,
    &g_fd_Service,
    &g_fd_EJ,
    &g_fd_ClientsDB,
    &g_fd_CertificatesDB,
    &g_fd_SmartCard,
    &g_fd_SAMModule,
    &g_fd_ExtFD,
    &g_fd_NREServer,
    &g_fd_Work,
    &g_fd_NREConnection,
    &g_fd_Modem,
    &g_fd_ModemAP,
    &g_fd_Network,
    &g_fd_TAXTerminal,
    &g_fd_FNakopitel,
    &g_fd_RegMode,
    &g_fd_EcrInPinPadMode,
    &g_fd_FPrinter,
    &g_fd_FPrinter_Syntax,
    &g_fd_FPrinter_Values,
    &g_fd_FlashMemory,
    &g_fd_POSTerminal,
    &g_fd_CryptoModule,
    &g_fd_Online,
    &g_fd_Programming,
    &g_fd_OldStyle,
    &g_fd_PenDrive,
};
} // namespace

// The span takes its extent of 51 from kGroups and views that static array directly, so it stays
// valid for the whole run and every call yields the same pointers.
std::span<const TErrorGroupDef *const> errorGroups()
{
    return kGroups;
}

} // namespace qn::errors
