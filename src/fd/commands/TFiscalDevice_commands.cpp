// The device component's lookup and registration of command descriptions.
#include "fd/TFiscalDevice.h"

#include "fd/TDeviceDependent.h"
#include "fd/commands/TCommandsItem.h"

namespace {

// Each findAndExecute sets this first, so a throw or an early failure leaves -1 instead of an
// older code.
constexpr int kGeneralError = -1;
constexpr int kCommandNotFoundByName = -10526;
constexpr int kCommandNotFoundByValues = -10527;

// Any tests all three names; the other values test exactly one.
enum class NameField { Any, First, Second, Third };

// The comparison is exact and case-sensitive. Any tries HumanName, then HumanName2, then
// HumanName3.
bool nameMatches(const TCommandsItem &item, const QString &name, NameField which)
{
    switch (which) {
    case NameField::First:
        return item.HumanName() == name;
    case NameField::Second:
        return item.HumanName2() == name;
    case NameField::Third:
        return item.HumanName3() == name;
    case NameField::Any:
        break;
    }
    return item.HumanName() == name || item.HumanName2() == name || item.HumanName3() == name;
}

// The first match in collection order wins, so a later item with the same name is never found. A
// null collection gives nullptr.
TCommandsItem *findByName(const TCustomCommands *cmds, const QString &name, NameField which)
{
    if (!cmds)
        return nullptr;
    for (int i = 0; i < cmds->Count(); ++i)
        if (TCommandsItem *item = cmds->GetItem(i); nameMatches(*item, name, which))
            return item;
    return nullptr;
}

// No padding: -5 gives "-5".
QString decimal(qint32 v)
{
    return QString::number(v);
}

} // namespace

// ---------------------------------------------------------------- lookups

TCommandsItem *TFiscalDevice::find(const QString &command_Name)
{
    TCommandsItem *item = nullptr;
    try {
        // Searches all three names. A throw counts as not found and sets the by-name code. Success
        // leaves the last code unchanged.
        item = findByName(fDD ? fDD->cmds() : nullptr, command_Name, NameField::Any);
    } catch (...) {
        item = nullptr;
    }
    if (!item)
        setCode(kCommandNotFoundByName);
    return item;
}

TCommandsItem *TFiscalDevice::findBy_HumanName_1(const QString &command_Name)
{
    // Looks only at the first name. Unlike find, there is no exception handling here.
    TCommandsItem *item = findByName(fDD ? fDD->cmds() : nullptr, command_Name, NameField::First);
    if (!item)
        setCode(kCommandNotFoundByName);
    return item;
}

TCommandsItem *TFiscalDevice::findBy_HumanName_2(const QString &command_Name)
{
    TCommandsItem *item = findByName(fDD ? fDD->cmds() : nullptr, command_Name, NameField::Second);
    if (!item)
        setCode(kCommandNotFoundByName);
    return item;
}

TCommandsItem *TFiscalDevice::findBy_HumanName_3(const QString &command_Name)
{
    TCommandsItem *item = findByName(fDD ? fDD->cmds() : nullptr, command_Name, NameField::Third);
    if (!item)
        setCode(kCommandNotFoundByName);
    return item;
}

TCommandsItem *TFiscalDevice::find(qint32 command_Value, qint16 command_Variant, qint16 command_Version)
{
    const TCustomCommands *cmds = fDD ? fDD->cmds() : nullptr;
    for (int i = 0; cmds && i < cmds->Count(); ++i) {
        TCommandsItem *item = cmds->GetItem(i);
        // Variant and version are compared as quint16, so a variant of -1 matches a stored 65535.
        if (item->Value() == command_Value && item->Variant() == quint16(command_Variant) &&
            item->Version() == quint16(command_Version))
            return item;
    }
    // Set only when no item has all three numbers.
    setCode(kCommandNotFoundByValues);
    return nullptr;
}

bool TFiscalDevice::findAndExecute(const QString &command_Name)
{
    try {
        setCode(kGeneralError);
        // When nothing is found, find replaces the -1 with the not-found code; otherwise Execute
        // sets the outcome.
        TCommandsItem *item = find(command_Name);
        return item && item->Execute();
    } catch (...) {
        setCode(kGeneralError);
        return false;
    }
}

bool TFiscalDevice::findAndExecute(qint32 command_Value, qint16 command_Variant, qint16 command_Version)
{
    try {
        setCode(kGeneralError);
        // Same flow as the by-name overload, with the by-numbers not-found code.
        TCommandsItem *item = find(command_Value, command_Variant, command_Version);
        return item && item->Execute();
    } catch (...) {
        setCode(kGeneralError);
        return false;
    }
}

// ---------------------------------------------------------------- registration

bool TFiscalDevice::add_DDCommand(qint32 tempCmd, quint16 tempVariant, quint16 tempVersion)
{
    // fDD is used without a null check.
    try {
        TCommandsItem *item = fDD->cmds()->Add();
        item->setValue(tempCmd);
        item->setVariant(tempVariant);
        // setVersion comes last, so the final name holds all three numbers. The second and third
        // names are cleared explicitly.
        item->setVersion(tempVersion); // names it "command<n>Variant<v>Version<w>"
        item->setHumanName2(QString());
        item->setHumanName3(QString());
        return true;
    } catch (...) {
        return false;
    }
}

bool TFiscalDevice::add_DDCommand(qint32 tempCmd, quint16 tempVariant, quint16 tempVersion, const QString &HumanName_2)
{
    try {
        if (!add_DDCommand(tempCmd, tempVariant, tempVersion))
            return false;
        // The item just added is the last one, because Add appends.
        fDD->cmds()->GetItem(fDD->cmds()->Count() - 1)->setHumanName2(HumanName_2);
        return true;
    } catch (...) {
        return false;
    }
}

bool TFiscalDevice::add_DDCommand(qint32 tempCmd, quint16 tempVariant, quint16 tempVersion, const QString &group_Name,
                                  const QString &HumanName_3, bool VisibleForExport)
{
    try {
        TCommandsItem *item = fDD->cmds()->Add();
        item->setValue(tempCmd);
        item->setVariant(tempVariant);
        item->setVersion(tempVersion);
        const QString grouped = group_Name + QLatin1Char('_') + HumanName_3;
        // The name set by setVersion is replaced. For 45, "Sale" and "Open" the names become
        // "045_Sale_Open", "Sale_Open" and "Sale_Open". Only one "0" is added below 100, so 5
        // gives "05" and 150 gives "150".
        item->setHumanName((tempCmd < 100 ? QStringLiteral("0") : QString()) + decimal(tempCmd) + QLatin1Char('_') +
                           grouped);
        item->setHumanName2(grouped);
        // A third name that already holds "_" is kept as given; for "Open_X" it stays "Open_X".
        item->setHumanName3(HumanName_3.contains(QLatin1Char('_')) ? HumanName_3 : grouped);
        item->setGroupName(group_Name);
        item->setVisibleForExport(VisibleForExport);
        return true;
    } catch (...) {
        return false;
    }
}

bool TFiscalDevice::add_DDCommand(qint32 tempCmd, const QString &group_Name, const QString &HumanName_3,
                                  bool VisibleForExport)
{
    // Shortcut for variant 0 and version 0.
    return add_DDCommand(tempCmd, 0, 0, group_Name, HumanName_3, VisibleForExport);
}

bool TFiscalDevice::add_DDParam(TCommandsItem *targetCommand, TParamCase parameter_Type, const QString &parameter_Value,
                                const QString &parameter_Name, TParameterType properties_ValueType,
                                const QString &properties_LowLimitValue, const QString &properties_UpperLimitValue,
                                quint16 properties_MinLengthValue, quint16 properties_MaxLengthValue,
                                TCheckOptions properties_CheckOptions,
                                TDelimiterPositionStyle delimiter_RelativePosition,
                                TDelimiterType delimiter_DelimiterType, const QString &delimiter_Value,
                                qint32 delimiter_Position, qint32 delimiter_Length, qint32 value_Length)
{
    try {
        if (!targetCommand)
            return false;
        TIOParameters *list = nullptr;
        TPedalOutputCase pedal = TPedalOutputCase::noIndirectPedalData;
        // Both pedal cases go to the output list with their pedal mark. Any other value leaves
        // list null and the call fails.
        switch (parameter_Type) {
        case TParamCase::inputParam:
            list = &targetCommand->iParams();
            break;
        case TParamCase::outputParam:
            list = &targetCommand->oParams();
            break;
        case TParamCase::pedalOutput_FirstSymbol:
            list = &targetCommand->oParams();
            pedal = TPedalOutputCase::pedalDataAsFirstSymbol;
            break;
        case TParamCase::pedalOutput_RestData:
            list = &targetCommand->oParams();
            pedal = TPedalOutputCase::pedalDataAsRestData;
            break;
        }
        if (!list)
            return false;
        // Add appends, so call order sets parameter order, which both input composition and output
        // parsing follow.
        TIOItem *item = list->Add();
        item->setName(parameter_Name);
        item->setValue(parameter_Value);
        item->setLength(value_Length);
        TParamAttribute &p = item->Properties();
        p.setValueType(properties_ValueType);
        p.setCheckOptions(properties_CheckOptions);
        // The limits are kept as text; the parameter checks convert them when they run.
        p.setUpperLimitValue(properties_UpperLimitValue);
        p.setLowLimitValue(properties_LowLimitValue);
        p.setMaxLengthValue(properties_MaxLengthValue);
        p.setMinLengthValue(properties_MinLengthValue);
        p.setPedalData(pedal);
        TDelimiterAttribute &d = item->Delimiter();
        d.setRelativePosition(delimiter_RelativePosition);
        d.setValue(delimiter_Value);
        d.setDelimiterType(delimiter_DelimiterType);
        d.setPosition(delimiter_Position);
        d.setLength(delimiter_Length);
        return true;
    } catch (...) {
        return false;
    }
}

bool TFiscalDevice::add_DDParam_R(TCommandsItem *targetCommand, TParamCase parameter_Type,
                                  const QString &parameter_Value, const QString &parameter_Name,
                                  TParameterType properties_ValueType, const QString &properties_LowLimitValue,
                                  const QString &properties_UpperLimitValue, quint16 properties_MinLengthValue,
                                  quint16 properties_MaxLengthValue, TCheckOptions properties_CheckOptions,
                                  TDelimiterPositionStyle delimiter_RelativePosition,
                                  TDelimiterType delimiter_DelimiterType, const QString &delimiter_Value,
                                  qint32 delimiter_Position, qint32 delimiter_Length, qint32 value_Length)
{
    // Passes every argument on unchanged.
    return add_DDParam(targetCommand, parameter_Type, parameter_Value, parameter_Name, properties_ValueType,
                       properties_LowLimitValue, properties_UpperLimitValue, properties_MinLengthValue,
                       properties_MaxLengthValue, properties_CheckOptions, delimiter_RelativePosition,
                       delimiter_DelimiterType, delimiter_Value, delimiter_Position, delimiter_Length, value_Length);
}

bool TFiscalDevice::add_DDP_FirstR(TCommandsItem *targetCommand, TParamCase parameter_Type,
                                   const QString &parameter_Value, const QString &parameter_Name,
                                   TParameterType properties_ValueType, const QString &properties_LowLimitValue,
                                   const QString &properties_UpperLimitValue, quint16 properties_MinLengthValue,
                                   quint16 properties_MaxLengthValue, TCheckOptions properties_CheckOptions,
                                   TDelimiterType delimiter_DelimiterType, const QString &delimiter_Value,
                                   qint32 delimiter_Position, qint32 delimiter_Length, qint32 value_Length)
{
    // Forces the delimiter to come before the parameter.
    return add_DDParam(targetCommand, parameter_Type, parameter_Value, parameter_Name, properties_ValueType,
                       properties_LowLimitValue, properties_UpperLimitValue, properties_MinLengthValue,
                       properties_MaxLengthValue, properties_CheckOptions, TDelimiterPositionStyle::BeforeParameter,
                       delimiter_DelimiterType, delimiter_Value, delimiter_Position, delimiter_Length, value_Length);
}

bool TFiscalDevice::add_DDP_NextR(TCommandsItem *targetCommand, TParamCase parameter_Type,
                                  const QString &parameter_Value, const QString &parameter_Name,
                                  TParameterType properties_ValueType, const QString &properties_LowLimitValue,
                                  const QString &properties_UpperLimitValue, quint16 properties_MinLengthValue,
                                  quint16 properties_MaxLengthValue, TCheckOptions properties_CheckOptions,
                                  TDelimiterType delimiter_DelimiterType, const QString &delimiter_Value,
                                  qint32 delimiter_Position, qint32 delimiter_Length, qint32 value_Length)
{
    // The same as add_DDP_FirstR.
    return add_DDP_FirstR(targetCommand, parameter_Type, parameter_Value, parameter_Name, properties_ValueType,
                          properties_LowLimitValue, properties_UpperLimitValue, properties_MinLengthValue,
                          properties_MaxLengthValue, properties_CheckOptions, delimiter_DelimiterType, delimiter_Value,
                          delimiter_Position, delimiter_Length, value_Length);
}

bool TFiscalDevice::add_EnumValue(TCommandsItem *targetCommand, TParamCase parameter_Type, const QString &parameterName,
                                  const QString &enumValue)
{
    try {
        if (!targetCommand)
            return false;
        // Pedal cases give nullptr and are refused.
        TIOParameters *list = parameter_Type == TParamCase::inputParam    ? &targetCommand->iParams()
                              : parameter_Type == TParamCase::outputParam ? &targetCommand->oParams()
                                                                          : nullptr;
        if (!list || list->Count() == 0)
            return false;
        TIOItem *last = list->GetItem(list->Count() - 1);
        // Only the last parameter can take values, and only when its name matches, so this must
        // follow the add_DDParam call for that parameter.
        if (last->Name() != parameterName)
            return false;
        last->Properties().EnumeratedValues().Add()->setValue(enumValue);
        return true;
    } catch (...) {
        return false;
    }
}

bool TFiscalDevice::add_ErrorCode(TCommandsItem *myCmd)
{
    // The limits span the full qint32 range. A maximum length of 11 fits "-2147483648". A tab
    // follows the value.
    return add_DDParam(myCmd, TParamCase::outputParam, QString(), QStringLiteral("ErrorCode"),
                       TParameterType::ptInteger, QStringLiteral("-2147483648"), QStringLiteral("2147483647"), 1, 11,
                       {TCheckParamOption::Presence, TCheckParamOption::ParamType, TCheckParamOption::UpperLimit,
                        TCheckParamOption::LowLimit},
                       TDelimiterPositionStyle::AfterParameter, TDelimiterType::Character, QStringLiteral("\t"), 1, 1,
                       0);
}

bool TFiscalDevice::add_AdditionalDelimiter(TCommandsItem *myCmd, const QString &Value)
{
    try {
        if (!myCmd)
            return false;
        // Appended after any existing ones, never deduplicated.
        myCmd->AdditionalDelimiters().Add()->setValue(Value);
        return true;
    } catch (...) {
        return false;
    }
}

bool TFiscalDevice::add_DefaultDelimiters()
{
    try {
        if (!fDD)
            return false;
        // Type1 uses ","; every other protocol uses a tab. A delimiter already in the list is not
        // added again.
        const QString d = fDD->LowLevel().ProtocolType() == TPacketFormat::protocol_Type1 ? QStringLiteral(",")
                                                                                          : QStringLiteral("\t");
        if (!fDelimitersList.contains(d))
            fDelimitersList.append(d);
        return true;
    } catch (...) {
        return false;
    }
}

bool TFiscalDevice::clear_DDCommands()
{
    try {
        TCustomCommands *cmds = fDD ? fDD->cmds() : nullptr;
        if (cmds) {
            for (int i = 0; i < cmds->Count(); ++i) {
                TCommandsItem *item = cmds->GetItem(i);
                // Enumerated values are cleared per parameter before the parameter lists, and the
                // lists before the commands.
                for (TIOParameters *list : {&item->iParams(), &item->oParams()}) {
                    for (int j = 0; j < list->Count(); ++j)
                        list->GetItem(j)->Properties().EnumeratedValues().Clear();
                    list->Clear();
                }
            }
            cmds->Clear();
        }
        // Both counters go back to 0 even when there is no device description.
        fIndex_Read255 = 0;
        fIndex_Write255 = 0;
        return true;
    } catch (...) {
        return false;
    }
}
