// Device variables: reads and writes of named register variables with command
// 255, registered as command descriptions. Reads have version 0, writes
// version 1; the variant numbers the reads and the writes separately.
#include "fd/TFiscalDevice.h"

#include "fd/TDeviceDependent.h"
#include "fd/commands/TCommandsItem.h"

namespace {

// Every read and write registered here carries this command value; variant and version tell the
// items apart.
constexpr qint32 kVariableCommand = 255;

// Selects the result output parameter: ErrorCode is an integer bounded by -2147483648 and 0,
// ErrorStatus a one-character string bounded by "P" and "F".
enum class ResultField { ErrorCode, ErrorStatus };

// Names of one registration's parameters and of the command itself.
struct Naming {
    // When set, the command gets HumanName, HumanName2, HumanName3 and a group, and a read's name
    // and value parameters take the grouped names; when clear, only HumanName2 is set.
    bool grouped = false;
    QString group;
    // Applied only when grouped is set.
    bool visibleForExport = true;
};

// Every parameter of these commands: TAB after it, delimiter position 1 and
// length 1, value length 0.
bool addParam(TFiscalDevice &d, TCommandsItem *cmd, TParamCase list, const QString &value, const QString &name,
              TParameterType type, const QString &low, const QString &upper, quint16 minLength, quint16 maxLength,
              TCheckOptions options)
{
    // Returns add_DDParam's result unchanged, so callers can chain additions with && and stop at
    // the first failure.
    return d.add_DDParam(cmd, list, value, name, type, low, upper, minLength, maxLength, options,
                         TDelimiterPositionStyle::AfterParameter, TDelimiterType::Character, QStringLiteral("\t"), 1, 1,
                         0);
}

bool addResultParam(TFiscalDevice &d, TCommandsItem *cmd, ResultField field)
{
    // The limits are stored, but the check options name only Presence and ParamType.
    if (field == ResultField::ErrorCode)
        return addParam(d, cmd, TParamCase::outputParam, QString(), QStringLiteral("ErrorCode"),
                        TParameterType::ptInteger, QStringLiteral("-2147483648"), QStringLiteral("0"), 1, 11,
                        {TCheckParamOption::Presence, TCheckParamOption::ParamType});
    // MinLength and MaxLength are both 1, so the status must be exactly one character; the limits
    // are stored without LowLimit or UpperLimit options.
    return addParam(d, cmd, TParamCase::outputParam, QString(), QStringLiteral("ErrorStatus"), TParameterType::ptString,
                    QStringLiteral("P"), QStringLiteral("F"), 1, 1,
                    {TCheckParamOption::Presence, TCheckParamOption::MaxLength, TCheckParamOption::MinLength});
}

// Appends the item for (255, variant, version) and names it.
TCommandsItem *addVariableCommand(TFiscalDevice &d, quint16 variant, quint16 version, const QString &variableName,
                                  const Naming &naming)
{
    TCommandsItem *cmd = d.dd()->cmds()->Add();
    cmd->setValue(kVariableCommand);
    cmd->setVariant(variant);
    cmd->setVersion(version); // HumanName "command255Variant<v>Version<w>"
    // Version 0 gives "Get_"; any other version gives "Set_".
    const QString verb = version == 0 ? QStringLiteral("Get_") : QStringLiteral("Set_");
    if (naming.grouped) {
        // With group "G" and a read of variable "X": HumanName "255_G_Get_X", HumanName2
        // "G_Get_X", HumanName3 "Get_X".
        const QString human3 = verb + variableName;
        cmd->setHumanName(QStringLiteral("255_") + naming.group + QLatin1Char('_') + human3);
        cmd->setHumanName2(naming.group + QLatin1Char('_') + human3);
        cmd->setHumanName3(human3);
        cmd->setGroupName(naming.group);
        cmd->setVisibleForExport(naming.visibleForExport);
    } else {
        // Ungrouped items get only HumanName2, e.g. "read_X" for a read of variable "X" and
        // "write_X" for a write.
        cmd->setHumanName2((version == 0 ? QStringLiteral("read_") : QStringLiteral("write_")) + variableName);
    }
    return cmd;
}

// Adds, in this order: the Name input holding the variable name, the Index input, an empty Value
// input, the result output and the output for the variable's value.
bool addRead(TFiscalDevice &d, quint16 variant, const QString &variableName, qint32 index, TParameterType outputType,
             const QString &outputLow, const QString &outputUpper, bool presence, ResultField result,
             const Naming &naming)
{
    // A negative index leaves the Index value empty: -1 gives "", 3 gives "3". Reads accept
    // negative indexes; writes reject them.
    const QString indexText = index < 0 ? QString() : QString::number(index);
    TCheckOptions valueChecks;
    QString low = outputLow;
    QString upper = outputUpper;
    // String outputs lose their limits and get no type or limit checks; other types keep the
    // limits and check type, upper and low limit.
    if (outputType == TParameterType::ptString) {
        low.clear();
        upper.clear();
    } else {
        valueChecks = {TCheckParamOption::ParamType, TCheckParamOption::UpperLimit, TCheckParamOption::LowLimit};
    }
    // Presence is added on top of those, so a string output registered with presence false has no
    // checks at all.
    if (presence)
        valueChecks.include(TCheckParamOption::Presence);

    TCommandsItem *cmd = addVariableCommand(d, variant, 0, variableName, naming);
    // The && chain stops at the first addition that returns false; later parameters are then not
    // added.
    return addParam(d, cmd, TParamCase::inputParam, variableName,
                    naming.grouped ? QStringLiteral("variable_Name") : QStringLiteral("Name"), TParameterType::ptString,
                    QString(), QString(), 1, 255, {TCheckParamOption::Presence, TCheckParamOption::MinLength}) &&
           addParam(d, cmd, TParamCase::inputParam, indexText, QStringLiteral("Index"), TParameterType::ptInteger,
                    QStringLiteral("0"), QStringLiteral("2147483647"), 1, 11,
                    {TCheckParamOption::ParamType, TCheckParamOption::UpperLimit, TCheckParamOption::LowLimit}) &&
           addParam(d, cmd, TParamCase::inputParam, QString(),
                    naming.grouped ? QStringLiteral("input_Value") : QStringLiteral("Value"), TParameterType::ptString,
                    QString(), QString(), 0, 11, {}) &&
           addResultParam(d, cmd, result) &&
           addParam(d, cmd, TParamCase::outputParam, QString(),
                    naming.grouped ? QStringLiteral("output_Value") : QStringLiteral("VarValue"), outputType, low,
                    upper, 0, 65535, valueChecks);
}

// Adds Name, Index, Value and the result parameter; Value carries the caller's type, limits,
// lengths and checks. Unlike grouped reads, a write's parameters keep the names Name and Value.
bool addWrite(TFiscalDevice &d, quint16 variant, const QString &variableName, qint32 index, const QString &value,
              TParameterType valueType, const QString &low, const QString &upper, quint16 minLength, quint16 maxLength,
              TCheckOptions checks, ResultField result, const Naming &naming)
{
    TCommandsItem *cmd = addVariableCommand(d, variant, 1, variableName, naming);
    return addParam(d, cmd, TParamCase::inputParam, variableName, QStringLiteral("Name"), TParameterType::ptString,
                    QString(), QString(), 1, 255, {TCheckParamOption::Presence, TCheckParamOption::MinLength}) &&
           addParam(d, cmd, TParamCase::inputParam, QString::number(index), QStringLiteral("Index"),
                    TParameterType::ptInteger, QStringLiteral("0"), QStringLiteral("2147483647"), 1, 11,
                    {TCheckParamOption::ParamType, TCheckParamOption::UpperLimit, TCheckParamOption::LowLimit}) &&
           addParam(d, cmd, TParamCase::inputParam, value, QStringLiteral("Value"), valueType, low, upper, minLength,
                    maxLength, checks) &&
           addResultParam(d, cmd, result);
}

// Registers the next read (counter numbers the variants); false when it failed.
bool registerRead(TFiscalDevice &d, qint16 &counter, const QString &variableName, qint32 index,
                  TParameterType outputType, const QString &outputLow, const QString &outputUpper, bool presence,
                  ResultField result, const Naming &naming)
{
    // The counter is incremented before the call and stays incremented when the addition fails or
    // throws, so a failed read still uses up a variant number; starting from 0, the first read
    // gets variant 1.
    try {
        return addRead(d, quint16(++counter), variableName, index, outputType, outputLow, outputUpper, presence, result,
                       naming);
    } catch (...) {
        // Any exception is reported as false.
        return false;
    }
}

// Registers the next write (counter numbers the variants); false when it failed
// or the index is negative.
bool registerWrite(TFiscalDevice &d, qint16 &counter, const QString &variableName, qint32 index, const QString &value,
                   TParameterType valueType, const QString &low, const QString &upper, quint16 minLength,
                   quint16 maxLength, TCheckOptions checks, ResultField result, const Naming &naming)
{
    // Rejected before the counter moves, so a negative index uses up no variant number.
    if (index < 0)
        return false;
    try {
        return addWrite(d, quint16(++counter), variableName, index, value, valueType, low, upper, minLength, maxLength,
                        checks, result, naming);
    } catch (...) {
        return false;
    }
}

} // namespace

// All three read registrations share fIndex_Read255, so variants number every read in call order,
// whatever its result field or naming.
bool TFiscalDevice::add_Read_255_ErrCode(const QString &variable_Name, qint32 index, TParameterType output_Type,
                                         const QString &output_LowLimit, const QString &output_UpperLimit,
                                         bool check_OutputForPresence)
{
    return registerRead(*this, fIndex_Read255, variable_Name, index, output_Type, output_LowLimit, output_UpperLimit,
                        check_OutputForPresence, ResultField::ErrorCode, Naming{});
}

// Same as add_Read_255_ErrCode, but the result output is ErrorStatus.
bool TFiscalDevice::add_Read_255_ErrStatus(const QString &variable_Name, qint32 index, TParameterType output_Type,
                                           const QString &output_LowLimit, const QString &output_UpperLimit,
                                           bool check_OutputForPresence)
{
    return registerRead(*this, fIndex_Read255, variable_Name, index, output_Type, output_LowLimit, output_UpperLimit,
                        check_OutputForPresence, ResultField::ErrorStatus, Naming{});
}

// All three write registrations share fIndex_Write255 and number their variants in one sequence.
bool TFiscalDevice::add_Write_255(const QString &variable_Name, qint32 variable_Index, const QString &variable_Value,
                                  TParameterType variable_Type, const QString &low_LimitValue,
                                  const QString &upp_LimitValue, quint16 min_StringLength, quint16 max_StringLength,
                                  TCheckOptions check_ValueFor)
{
    return registerWrite(*this, fIndex_Write255, variable_Name, variable_Index, variable_Value, variable_Type,
                         low_LimitValue, upp_LimitValue, min_StringLength, max_StringLength, check_ValueFor,
                         ResultField::ErrorCode, Naming{});
}

// Same as add_Write_255, but the result output is ErrorStatus.
bool TFiscalDevice::add_Write_255_ErrStatus(const QString &variable_Name, qint32 variable_Index,
                                            const QString &variable_Value, TParameterType variable_Type,
                                            const QString &low_LimitValue, const QString &upp_LimitValue,
                                            quint16 min_StringLength, quint16 max_StringLength,
                                            TCheckOptions check_ValueFor)
{
    return registerWrite(*this, fIndex_Write255, variable_Name, variable_Index, variable_Value, variable_Type,
                         low_LimitValue, upp_LimitValue, min_StringLength, max_StringLength, check_ValueFor,
                         ResultField::ErrorStatus, Naming{});
}

// The grouped read always passes presence false, so a string output is registered without checks.
bool TFiscalDevice::add_Read_255_ErrCode_ex01(bool VisibleForExport, const QString &group_Name,
                                              const QString &variable_Name, qint32 index, TParameterType output_Type,
                                              const QString &output_LowLimit, const QString &output_UpperLimit)
{
    return registerRead(*this, fIndex_Read255, variable_Name, index, output_Type, output_LowLimit, output_UpperLimit,
                        false, ResultField::ErrorCode, Naming{true, group_Name, VisibleForExport});
}

// Grouping changes only the command's names and group; the write's parameter names stay Name,
// Index and Value.
bool TFiscalDevice::add_Write_255_ErrCode_ex01(bool VisibleForExport, const QString &group_Name,
                                               const QString &variable_Name, qint32 variable_Index,
                                               const QString &variable_Value, TParameterType variable_Type,
                                               const QString &low_LimitValue, const QString &upp_LimitValue,
                                               quint16 min_StringLength, quint16 max_StringLength,
                                               TCheckOptions check_ValueFor)
{
    return registerWrite(*this, fIndex_Write255, variable_Name, variable_Index, variable_Value, variable_Type,
                         low_LimitValue, upp_LimitValue, min_StringLength, max_StringLength, check_ValueFor,
                         ResultField::ErrorCode, Naming{true, group_Name, VisibleForExport});
}
