// Enumerations of the parameter code registry and the OPOS property mirror.
#pragma once

#include <QString>
#include <QtGlobal>

// Where a parameter's value comes from.
enum class TVelmar_ItIsType : quint8 { st_Constant, st_StatusBit, st_oParam, st_Calculation };

// From which device state a parameter or property may be used.
enum class TMayUseAfter : quint8 {
    mua_NotSupported,
    mua_Deprecated,
    mua_Always,
    mua_Open,
    mua_OpenClaim,
    mua_OpenClaimEnable
};

enum class TRWType : quint8 { rwt_ReadWrite, rwt_ReadOnly };

enum class TPacValueType : quint8 { pvt_String, pvt_Integer, pvt_Boolean };

// Enumeration value names as written in the code ("mua_Open", "rwt_ReadOnly", ...), for listings.
QString toString(TVelmar_ItIsType v);
QString toString(TMayUseAfter v);
QString toString(TRWType v);
QString toString(TPacValueType v);
