// Every group of the error catalogue, one definition per file in this folder.
#pragma once

#include "errors/ErrorCatalogue.h"

namespace qn::errors {

// Each name here is defined with constinit in its own file in this folder and appears once in
// kGroups in GroupList.cpp, so adding a group takes a declaration here, a definition file and a
// kGroups entry. g_PinPadEngine uses positive codes, 1 to 52, while the fd definitions use
// negative ones.
extern const TErrorGroupDef g_PinPadEngine;
extern const TErrorGroupDef g_sf_Generic;
extern const TErrorGroupDef g_sf_Mifare;
extern const TErrorGroupDef g_sf_CommandChecks;
extern const TErrorGroupDef g_sf_PinPadCommunication;
extern const TErrorGroupDef g_sf_VoucherService;
extern const TErrorGroupDef g_sf_ClientConnection;
extern const TErrorGroupDef g_sf_UpdateDeviceRecords;
extern const TErrorGroupDef g_sf_UpdateDeviceLists;
extern const TErrorGroupDef g_sf_FirmwareHeader;
extern const TErrorGroupDef g_sf_FileUpload;
extern const TErrorGroupDef g_sf_Components;
extern const TErrorGroupDef g_sf_UpdateTaskDates;
extern const TErrorGroupDef g_sf_ProductionDB;
extern const TErrorGroupDef g_sf_LogoTransfer;
extern const TErrorGroupDef g_sf_DatabaseServices;
// In fd definitions such as g_fd_Generic (first -100001, last -100008), first holds the code
// nearer zero, so first is numerically greater than last; code reading a range must not assume
// first <= last.
extern const TErrorGroupDef g_fd_Generic;
extern const TErrorGroupDef g_fd_FM;
extern const TErrorGroupDef g_fd_PrinterDrivers;
extern const TErrorGroupDef g_fd_System;
extern const TErrorGroupDef g_fd_Common;
extern const TErrorGroupDef g_fd_Update;
extern const TErrorGroupDef g_fd_Battery;
extern const TErrorGroupDef g_fd_PLU;
extern const TErrorGroupDef g_fd_Service;
extern const TErrorGroupDef g_fd_EJ;
extern const TErrorGroupDef g_fd_ClientsDB;
extern const TErrorGroupDef g_fd_CertificatesDB;
extern const TErrorGroupDef g_fd_SmartCard;
extern const TErrorGroupDef g_fd_SAMModule;
extern const TErrorGroupDef g_fd_ExtFD;
extern const TErrorGroupDef g_fd_NREServer;
extern const TErrorGroupDef g_fd_Work;
extern const TErrorGroupDef g_fd_NREConnection;
extern const TErrorGroupDef g_fd_Modem;
extern const TErrorGroupDef g_fd_ModemAP;
extern const TErrorGroupDef g_fd_Network;
extern const TErrorGroupDef g_fd_TAXTerminal;
extern const TErrorGroupDef g_fd_FNakopitel;
extern const TErrorGroupDef g_fd_RegMode;
extern const TErrorGroupDef g_fd_EcrInPinPadMode;
extern const TErrorGroupDef g_fd_FPrinter;
// g_fd_FPrinter_Syntax and g_fd_FPrinter_Values follow g_fd_FPrinter because their ranges, -112100
// to -112199 and -112200 to -112299, lie just beyond its -112000 to -112008.
extern const TErrorGroupDef g_fd_FPrinter_Syntax;
extern const TErrorGroupDef g_fd_FPrinter_Values;
extern const TErrorGroupDef g_fd_FlashMemory;
extern const TErrorGroupDef g_fd_POSTerminal;
extern const TErrorGroupDef g_fd_CryptoModule;
extern const TErrorGroupDef g_fd_Online;
extern const TErrorGroupDef g_fd_Programming;
extern const TErrorGroupDef g_fd_OldStyle;
extern const TErrorGroupDef g_fd_PenDrive;

} // namespace qn::errors
