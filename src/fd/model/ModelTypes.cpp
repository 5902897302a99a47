/*
 * Turns each model enumeration into its enumerator's name for listings, through one shared lookup
 * that indexes a name table by the enumerator's underlying value.
 */
#include "fd/model/ModelTypes.h"

namespace {
template <typename E, size_t N> QString nameOf(E v, const char *const (&names)[N])
{
    // The tables must list names in declaration order: TMayUseAfter::mua_Open is 3 and gives
    // "mua_Open". A value beyond the table gives "?" plus the number, such as "?7".
    const auto i = static_cast<size_t>(v);
    return i < N ? QString::fromLatin1(names[i]) : QStringLiteral("?%1").arg(i);
}
} // namespace

QString toString(TVelmar_ItIsType v)
{
    static const char *const names[] = {"st_Constant", "st_StatusBit", "st_oParam", "st_Calculation"};
    return nameOf(v, names);
}

QString toString(TMayUseAfter v)
{
    static const char *const names[] = {"mua_NotSupported", "mua_Deprecated", "mua_Always",
                                        "mua_Open",         "mua_OpenClaim",  "mua_OpenClaimEnable"};
    return nameOf(v, names);
}

QString toString(TRWType v)
{
    static const char *const names[] = {"rwt_ReadWrite", "rwt_ReadOnly"};
    return nameOf(v, names);
}

QString toString(TPacValueType v)
{
    static const char *const names[] = {"pvt_String", "pvt_Integer", "pvt_Boolean"};
    return nameOf(v, names);
}
