// Registration and lookup of command descriptions on the device component:
// naming rules, parameters, allowed values, clearing, and the device-variable
// registrations with their keys, names and parameters.
#include "fd_test_helpers.h"

#include "fd/commands/TCommandsItem.h"

#include <gtest/gtest.h>

using namespace fdtest;
using O = TCheckParamOption;
using T = TParameterType;

namespace {

// Checks how TFiscalDevice registers command descriptions in its TCustomCommands list and finds
// them again. Each test builds a Rig from the shared helpers, adds commands through the add_*
// registration calls, and reads them back through the helpers here. cmds reaches the list through
// the device description, and last takes the most recently appended item. names gathers the three
// human names and the group, and paramNames lists a parameter list's names in order. Lookups are
// checked by name and by command, variant and version numbers, together with the error code each
// one leaves in the Rig. Later tests cover the command-255 device-variable registrations and the
// default delimiter list.
TCustomCommands &cmds(Rig &rig)
{
    return *rig.device.dd()->cmds();
}

// Indexes Count() - 1, so it is only meaningful after an add has succeeded.
TCommandsItem *last(Rig &rig)
{
    return cmds(rig).GetItem(cmds(rig).Count() - 1);
}

// The order matches the names column of the table in NamesFollowTheRegistrationKind.
QStringList names(const TCommandsItem &c)
{
    return {c.HumanName(), c.HumanName2(), c.HumanName3(), c.GroupName()};
}

QStringList paramNames(const TIOParameters &p)
{
    QStringList out;
    for (int i = 0; i < p.Count(); ++i)
        out << p.GetItem(i)->Name();
    return out;
}

// Registers a plain string parameter with allowed length 1 to 255 and a one-character "TAB"
// delimiter after it, at position 1 with length 1. The final argument sets the parameter's own
// length to 0. It goes to the input list unless another TParamCase is passed.
bool addInput(Rig &rig, TCommandsItem *cmd, const QString &name, TParamCase list = TParamCase::inputParam)
{
    return rig.device.add_DDParam(cmd, list, QString(), name, T::ptString, QString(), QString(), 1, 255, {},
                                  TDelimiterPositionStyle::AfterParameter, TDelimiterType::Character,
                                  QStringLiteral("TAB"), 1, 1, 0);
}

} // namespace

// Numbered registrations are named commandNVariantVVersionW and take an optional second name.
// Grouped ones are named NN_group_name, with the command padded to two digits (7 becomes 07, 107
// stays), and use group_name as the second name. The third name is group_name, unless the name
// itself contains an underscore; then the bare name is used (a_b).
TEST(CommandRegistry, NamesFollowTheRegistrationKind)
{
    Rig rig;
    const struct {
        const char *what;
        std::function<bool(TFiscalDevice &)> add;
        QStringList names; // HumanName, HumanName2, HumanName3, GroupName
        bool visible;
    } cases[] = {
        {"numbers",
         [](TFiscalDevice &d) { return d.add_DDCommand(107, 2, 1); },
         {"command107Variant2Version1", "", "", ""},
         true},
        {"numbers and second name",
         [](TFiscalDevice &d) { return d.add_DDCommand(9, 0, 3, QStringLiteral("x")); },
         {"command9Variant0Version3", "x", "", ""},
         true},
        {"grouped, command below 100",
         [](TFiscalDevice &d) {
             // This grouped form also takes explicit variant and version, and its final false
             // becomes VisibleForExport.
             return d.add_DDCommand(7, 0, 0, QStringLiteral("grp"), QStringLiteral("Name"), false);
         },
         {"07_grp_Name", "grp_Name", "grp_Name", "grp"},
         false},
        {"grouped, command 107",
         [](TFiscalDevice &d) { return d.add_DDCommand(107, QStringLiteral("grp"), QStringLiteral("Name"), true); },
         {"107_grp_Name", "grp_Name", "grp_Name", "grp"},
         true},
        {"grouped, a name with an underscore is its own third name",
         [](TFiscalDevice &d) { return d.add_DDCommand(7, QStringLiteral("grp"), QStringLiteral("a_b"), true); },
         {"07_grp_a_b", "grp_a_b", "a_b", "grp"},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // ASSERT stops the loop on a failed add, because the index used after the loop counts on
        // all five items being present.
        ASSERT_TRUE(c.add(rig.device));
        EXPECT_EQ(names(*last(rig)), c.names);
        EXPECT_EQ(last(rig)->VisibleForExport(), c.visible);
    }

    // The number setters rename the item.
    TCommandsItem *grouped = cmds(rig).GetItem(2);
    // Index 2 is the "grouped, command below 100" item. Changing the variant rebuilds HumanName in
    // numbered form but leaves HumanName2 as it was.
    grouped->setVariant(3);
    EXPECT_EQ(grouped->HumanName(), "command7Variant3Version0");
    EXPECT_EQ(grouped->HumanName2(), "grp_Name");

    // A blank human name makes both DisplayName and HumanName fall back to "CommandsItem" plus the
    // item's index, here 2.
    grouped->setHumanName(QStringLiteral("  "));
    EXPECT_EQ(grouped->DisplayName(), "CommandsItem2");
    EXPECT_EQ(grouped->HumanName(), "CommandsItem2");
}

TEST(CommandRegistry, LookupsByNameAndByNumbers)
{
    Rig rig;
    // Grouped with variant 1 and version 0, so its names are 107_art_read_PLU, art_read_PLU and
    // read_PLU.
    ASSERT_TRUE(rig.device.add_DDCommand(107, 1, 0, QStringLiteral("art"), QStringLiteral("read_PLU"), true));
    // Numbered form, where "other" becomes the second name only.
    ASSERT_TRUE(rig.device.add_DDCommand(107, 2, 0, QStringLiteral("other")));
    TCommandsItem *first = cmds(rig).GetItem(0);
    TCommandsItem *second = cmds(rig).GetItem(1);

    // Zeroing the code first lets the final check prove that the successful lookups wrote no code.
    rig.errors.setLastErrorCode(0);
    // find tries all three names.
    EXPECT_EQ(rig.device.find(QStringLiteral("read_PLU")), first) << "matches the third name";
    EXPECT_EQ(rig.device.find(QStringLiteral("other")), second);
    EXPECT_EQ(rig.device.find(QStringLiteral("107_art_read_PLU")), first);
    EXPECT_EQ(rig.device.findBy_HumanName_2(QStringLiteral("art_read_PLU")), first);
    EXPECT_EQ(rig.device.findBy_HumanName_3(QStringLiteral("read_PLU")), first);
    EXPECT_EQ(rig.device.find(107, 2, 0), second);
    EXPECT_EQ(rig.code(), 0) << "a successful lookup leaves the code alone";

    // Each findBy_HumanName_N searches only its own name slot. read_PLU is a third name, so the
    // first- and second-name searches miss, and "other" is a second name, so the third-name search
    // misses. Name misses leave -10526 and number misses leave -10527.
    const struct {
        const char *what;
        std::function<TCommandsItem *(TFiscalDevice &)> lookup;
        int code;
    } misses[] = {
        {"first name only", [](TFiscalDevice &d) { return d.findBy_HumanName_1(QStringLiteral("read_PLU")); }, -10526},
        {"second name only", [](TFiscalDevice &d) { return d.findBy_HumanName_2(QStringLiteral("read_PLU")); }, -10526},
        {"third name only", [](TFiscalDevice &d) { return d.findBy_HumanName_3(QStringLiteral("other")); }, -10526},
        {"case-sensitive", [](TFiscalDevice &d) { return d.find(QStringLiteral("READ_PLU")); }, -10526},
        {"numbers", [](TFiscalDevice &d) { return d.find(107, 1, 1); }, -10527},
    };
    for (const auto &m : misses) {
        SCOPED_TRACE(m.what);
        // Reset per case, so each code comes from that lookup alone.
        rig.errors.setLastErrorCode(0);
        EXPECT_EQ(m.lookup(rig.device), nullptr);
        EXPECT_EQ(rig.code(), m.code);
    }
    // findAndExecute fails on an unknown name or unknown numbers and leaves the same codes as the
    // matching find.
    EXPECT_FALSE(rig.device.findAndExecute(QStringLiteral("nothing")));
    EXPECT_EQ(rig.code(), -10526);
    EXPECT_FALSE(rig.device.findAndExecute(1, 2, 3));
    EXPECT_EQ(rig.code(), -10527);
}

TEST(CommandRegistry, ParametersTakeEveryArgument)
{
    Rig rig;
    ASSERT_TRUE(rig.device.add_DDCommand(50, 0, 0));
    TCommandsItem *cmd = last(rig);
    // Argument order: command, list, value, name, type, low limit, upper limit, minimum and
    // maximum length, check options, relative position, delimiter type, delimiter value, delimiter
    // position, delimiter length, and finally the parameter's own length.
    ASSERT_TRUE(rig.device.add_DDParam(cmd, TParamCase::inputParam, QStringLiteral("12.50"), QStringLiteral("Price"),
                                       T::ptRealForCurrency, QStringLiteral("0"), QStringLiteral("99.99"), 2, 9,
                                       {O::ParamType, O::UpperLimit}, TDelimiterPositionStyle::BeforeParameter,
                                       TDelimiterType::SomeText, QStringLiteral("::"), 4, 2, 7));
    // The parameter's Length (7) comes from the final argument and is separate from the
    // delimiter's Length (2).
    const TIOItem &p = *cmd->iParams().GetItem(0);
    EXPECT_EQ(p.Name(), "Price");
    EXPECT_EQ(p.Value(), "12.50");
    EXPECT_EQ(p.Length(), 7);
    EXPECT_EQ(p.Properties().ValueType(), T::ptRealForCurrency);
    EXPECT_EQ(p.Properties().CheckOptions(), (TCheckOptions{O::ParamType, O::UpperLimit}));
    EXPECT_EQ(p.Properties().LowLimitValue(), "0");
    EXPECT_EQ(p.Properties().UpperLimitValue(), "99.99");
    EXPECT_EQ(p.Properties().MinLengthValue(), 2);
    EXPECT_EQ(p.Properties().MaxLengthValue(), 9);
    EXPECT_EQ(p.Delimiter().RelativePosition(), TDelimiterPositionStyle::BeforeParameter);
    EXPECT_EQ(p.Delimiter().DelimiterType(), TDelimiterType::SomeText);
    EXPECT_EQ(p.Delimiter().Value(), "::");
    EXPECT_EQ(p.Delimiter().Position(), 4);
    EXPECT_EQ(p.Delimiter().Length(), 2);

    // The list and pedal mode follow the parameter case; the "R" forms put the delimiter first.
    ASSERT_TRUE(rig.device.add_DDP_FirstR(cmd, TParamCase::pedalOutput_FirstSymbol, QString(), QStringLiteral("S"),
                                          T::ptString, QString(), QString(), 1, 1, {}, TDelimiterType::Character,
                                          QStringLiteral(","), 1, 1, 0));
    // The R forms take no relative-position argument. The checks below show they place the
    // delimiter BeforeParameter, and that pedal cases go to the output list with the matching
    // pedal mode.
    ASSERT_TRUE(rig.device.add_DDP_NextR(cmd, TParamCase::pedalOutput_RestData, QString(), QStringLiteral("R"),
                                         T::ptString, QString(), QString(), 1, 1, {}, TDelimiterType::Character,
                                         QStringLiteral(","), 1, 1, 0));
    ASSERT_TRUE(addInput(rig, cmd, QStringLiteral("Plain"), TParamCase::outputParam));
    EXPECT_EQ(paramNames(cmd->oParams()), (QStringList{"S", "R", "Plain"}));
    EXPECT_EQ(cmd->oParams().GetItem(0)->Properties().PedalData(), TPedalOutputCase::pedalDataAsFirstSymbol);
    EXPECT_EQ(cmd->oParams().GetItem(1)->Properties().PedalData(), TPedalOutputCase::pedalDataAsRestData);
    EXPECT_EQ(cmd->oParams().GetItem(2)->Properties().PedalData(), TPedalOutputCase::noIndirectPedalData);
    EXPECT_EQ(cmd->oParams().GetItem(1)->Delimiter().RelativePosition(), TDelimiterPositionStyle::BeforeParameter);
    // Only Price is an input. Both pedal registrations and Plain went to oParams, which gives
    // three outputs.
    EXPECT_EQ(cmd->iParamsCount(), 1);
    EXPECT_EQ(cmd->oParamsCount(), 3);

    // A null command is refused rather than dereferenced into a list.
    EXPECT_FALSE(addInput(rig, nullptr, QStringLiteral("x"))) << "no command";

    // add_ErrorCode appends a fourth output covering the whole qint32 range. A maximum length of
    // 11 fits "-2147483648": a sign plus ten digits.
    ASSERT_TRUE(rig.device.add_ErrorCode(cmd));
    const TIOItem &ec = *cmd->oParams().GetItem(3);
    EXPECT_EQ(ec.Name(), "ErrorCode");
    EXPECT_EQ(ec.Properties().ValueType(), T::ptInteger);
    EXPECT_EQ(ec.Properties().CheckOptions(), (TCheckOptions{O::Presence, O::ParamType, O::UpperLimit, O::LowLimit}));
    EXPECT_EQ(ec.Properties().LowLimitValue(), "-2147483648");
    EXPECT_EQ(ec.Properties().UpperLimitValue(), "2147483647");
    EXPECT_EQ(ec.Properties().MaxLengthValue(), 11);
    // Its delimiter is a literal tab character, not the "TAB" name used by addInput.
    EXPECT_EQ(ec.Delimiter().Value(), "\t");
    EXPECT_FALSE(rig.device.add_ErrorCode(nullptr));

    // Additional delimiters live in their own list on the command, separate from the parameters.
    ASSERT_TRUE(rig.device.add_AdditionalDelimiter(cmd, QStringLiteral(";")));
    EXPECT_EQ(cmd->AdditionalDelimiters().GetItem(0)->Value(), ";");
}

// add_EnumValue attaches an allowed value only when the name given is that of the last parameter
// in the chosen list.
TEST(CommandRegistry, AllowedValuesGoToTheLastParameterOfItsName)
{
    Rig rig;
    ASSERT_TRUE(rig.device.add_DDCommand(60, 0, 0));
    TCommandsItem *cmd = last(rig);
    const struct {
        const char *what;
        TCommandsItem *target;
        TParamCase list;
        const char *name;
        bool ok;
    } beforeParams[] = {
        {"empty input list", cmd, TParamCase::inputParam, "A", false},
        {"no command", nullptr, TParamCase::inputParam, "A", false},
    };
    // Before any parameter exists, and with a null command, the call returns false.
    for (const auto &c : beforeParams)
        EXPECT_EQ(rig.device.add_EnumValue(c.target, c.list, QLatin1String(c.name), QStringLiteral("v")), c.ok)
            << c.what;

    ASSERT_TRUE(addInput(rig, cmd, QStringLiteral("A")));
    ASSERT_TRUE(addInput(rig, cmd, QStringLiteral("B")));
    ASSERT_TRUE(addInput(rig, cmd, QStringLiteral("Out"), TParamCase::outputParam));
    const struct {
        const char *what;
        TParamCase list;
        const char *name;
        bool ok;
    } cases[] = {
        {"last input", TParamCase::inputParam, "B", true},
        {"not the last input", TParamCase::inputParam, "A", false},
        {"last output", TParamCase::outputParam, "Out", true},
        {"name of another list", TParamCase::outputParam, "B", false},
        {"pedal cases are not lists", TParamCase::pedalOutput_RestData, "Out", false},
    };
    // A pedal TParamCase does not pick a list here, so it is refused even for the name of the last
    // output.
    for (const auto &c : cases)
        EXPECT_EQ(rig.device.add_EnumValue(cmd, c.list, QLatin1String(c.name), QStringLiteral("v")), c.ok) << c.what;
    // The counts confirm that only B and Out received a value; A was refused because it is not the
    // last input.
    EXPECT_EQ(cmd->iParams().GetItem(0)->Properties().EnumeratedValues().Count(), 0);
    EXPECT_EQ(cmd->iParams().GetItem(1)->Properties().EnumeratedValues().Count(), 1);
    EXPECT_EQ(cmd->oParams().GetItem(0)->Properties().EnumeratedValues().Count(), 1);
}

TEST(CommandRegistry, AssignCopiesDeeply)
{
    Rig rig;
    ASSERT_TRUE(rig.device.add_DDCommand(7, QStringLiteral("g"), QStringLiteral("n"), false));
    TCommandsItem *source = last(rig);
    // Non-default flags and parsing case on the source, so the copy's values can only come from
    // Assign.
    source->setCheckOutput(true);
    source->setCheckInput(false);
    source->setParsingCase(TParsingCaseType::pct_BGKLEN_03);
    ASSERT_TRUE(addInput(rig, source, QStringLiteral("A")));
    ASSERT_TRUE(rig.device.add_EnumValue(source, TParamCase::inputParam, QStringLiteral("A"), QStringLiteral("x")));
    ASSERT_TRUE(rig.device.add_ErrorCode(source));
    ASSERT_TRUE(rig.device.add_AdditionalDelimiter(source, QStringLiteral(";")));

    // The copy is appended to the same list, which makes it index 1.
    TCommandsItem *copy = cmds(rig).Add();
    copy->Assign(*source);
    // The source is changed after the copy; the copy keeping x and A proves parameters and allowed
    // values were copied, not shared.
    source->iParams().GetItem(0)->Properties().EnumeratedValues().GetItem(0)->setValue(QStringLiteral("changed"));
    source->iParams().GetItem(0)->setName(QStringLiteral("changed"));

    EXPECT_EQ(names(*copy), names(*source));
    EXPECT_EQ(copy->Value(), 7);
    EXPECT_FALSE(copy->VisibleForExport());
    EXPECT_TRUE(copy->CheckOutput());
    EXPECT_FALSE(copy->CheckInput());
    EXPECT_EQ(copy->ParsingCase(), TParsingCaseType::pct_BGKLEN_03);
    EXPECT_EQ(copy->iParams().GetItem(0)->Name(), "A");
    EXPECT_EQ(copy->iParams().GetItem(0)->Properties().EnumeratedValues().GetItem(0)->Value(), "x");
    EXPECT_EQ(paramNames(copy->oParams()), QStringList{"ErrorCode"});
    EXPECT_EQ(copy->AdditionalDelimiters().Count(), 1);
    // Copied properties still report the device as their owner.
    EXPECT_EQ(copy->iParams().GetItem(0)->Properties().GetOwner(), &rig.device);

    // A whole description copies its commands too.
    Rig other;
    // Copying a whole description carries its command list: the source and its copy, two items in
    // all.
    other.device.dd()->Assign(*rig.device.dd());
    ASSERT_EQ(other.device.dd()->cmds()->Count(), 2);
    EXPECT_EQ(other.device.dd()->cmds()->GetItem(1)->iParams().GetItem(0)->Name(), "A");
}

TEST(DeviceVariables, KeysCountReadsAndWritesSeparately)
{
    Rig rig;
    // clear_DDCommands empties the list and resets the read counter to 0.
    ASSERT_TRUE(rig.device.add_Read_255_ErrCode(QStringLiteral("X"), 0, T::ptString, QString(), QString(), false));
    ASSERT_TRUE(rig.device.clear_DDCommands());
    EXPECT_EQ(cmds(rig).Count(), 0);
    EXPECT_EQ(rig.device.index_Read255(), 0);

    // In the triples checked below, read A gets variant 1 version 0 and write A gets variant 1
    // version 1. read B takes the next variant, 2, with version 0.
    ASSERT_TRUE(rig.device.add_Read_255_ErrCode(QStringLiteral("A"), 0, T::ptString, QString(), QString(), false));
    ASSERT_TRUE(rig.device.add_Write_255(QStringLiteral("A"), 0, QStringLiteral("v"), T::ptString, QString(), QString(),
                                         0, 10, {}));
    ASSERT_TRUE(rig.device.add_Read_255_ErrStatus(QStringLiteral("B"), 1, T::ptInteger, QStringLiteral("0"),
                                                  QStringLiteral("9"), true));
    // Lookups by number resolve each registration to its own item.
    EXPECT_EQ(rig.device.find(255, 1, 0), cmds(rig).GetItem(0));
    EXPECT_EQ(rig.device.find(255, 1, 1), cmds(rig).GetItem(1));
    EXPECT_EQ(rig.device.find(255, 2, 0), cmds(rig).GetItem(2));
    EXPECT_EQ(names(*cmds(rig).GetItem(0)), (QStringList{"command255Variant1Version0", "read_A", "", ""}));
    EXPECT_EQ(names(*cmds(rig).GetItem(1)), (QStringList{"command255Variant1Version1", "write_A", "", ""}));
    EXPECT_EQ(names(*cmds(rig).GetItem(2)), (QStringList{"command255Variant2Version0", "read_B", "", ""}));
    // The final true of the ErrStatus read makes it visible for export.
    EXPECT_TRUE(cmds(rig).GetItem(2)->VisibleForExport());

    // A write with a negative index registers nothing.
    EXPECT_FALSE(rig.device.add_Write_255(QStringLiteral("A"), -1, QStringLiteral("v"), T::ptString, QString(),
                                          QString(), 0, 10, {}));
    // The grouped write with index -1 is refused too, and neither refusal moves the counters.
    EXPECT_FALSE(rig.device.add_Write_255_ErrCode_ex01(true, QStringLiteral("G"), QStringLiteral("A"), -1,
                                                       QStringLiteral("v"), T::ptString, QString(), QString(), 0, 10,
                                                       {}));
    EXPECT_EQ(cmds(rig).Count(), 3);
    EXPECT_EQ(rig.device.index_Write255(), 1);
    EXPECT_EQ(rig.device.index_Read255(), 2);

    // Grouped registrations are found by each of their three names.
    ASSERT_TRUE(rig.device.add_Read_255_ErrCode_ex01(false, QStringLiteral("G"), QStringLiteral("X"), 0, T::ptString,
                                                     QString(), QString()));
    // The grouped read takes variant 3 and this write, given index 2, takes variant 2. The third
    // names are Get_X and Set_X because they contain an underscore.
    ASSERT_TRUE(rig.device.add_Write_255_ErrCode_ex01(true, QStringLiteral("G"), QStringLiteral("X"), 2,
                                                      QStringLiteral("v"), T::ptString, QString(), QString(), 0, 10,
                                                      {}));
    for (const char *name : {"255_G_Get_X", "G_Get_X", "Get_X"})
        EXPECT_EQ(rig.device.find(QLatin1String(name)), cmds(rig).GetItem(3)) << name;
    for (const char *name : {"255_G_Set_X", "G_Set_X", "Set_X"})
        EXPECT_EQ(rig.device.find(QLatin1String(name)), cmds(rig).GetItem(4)) << name;
    EXPECT_EQ(cmds(rig).GetItem(3)->Variant(), 3);
    EXPECT_EQ(cmds(rig).GetItem(3)->GroupName(), "G");
    // The first argument false of the grouped read makes it hidden from export.
    EXPECT_FALSE(cmds(rig).GetItem(3)->VisibleForExport());
    EXPECT_EQ(cmds(rig).GetItem(4)->Variant(), 2);
}

TEST(DeviceVariables, ParametersOfEachRegistration)
{
    // One row per expected parameter; input tells whether it belongs to iParams.
    struct Param {
        const char *name;
        T type;
        TCheckOptions options;
        const char *low;
        const char *upper;
        quint16 min;
        quint16 max;
        const char *value;
        bool input;
    };
    // Templates shared by the cases. renamed and withValue return altered copies, so the templates
    // never change.
    const Param name{"Name", T::ptString, {O::Presence, O::MinLength}, "", "", 1, 255, "V", true};
    const Param index{"Index", T::ptInteger, {O::ParamType, O::UpperLimit, O::LowLimit}, "0", "2147483647", 1, 11,
                      "3",     true};
    const Param readValue{"Value", T::ptString, {}, "", "", 0, 11, "", true};
    const Param errorCode{"ErrorCode", T::ptInteger, {O::Presence, O::ParamType}, "-2147483648", "0", 1, 11, "", false};
    const Param errorStatus{"ErrorStatus", T::ptString, {O::Presence, O::MaxLength, O::MinLength}, "P", "F", 1, 1, "",
                            false};
    const Param writeValue{"Value", T::ptRealForCurrency, {O::ParamType, O::LowLimit}, "0", "9.99", 2, 5, "1.50", true};
    auto renamed = [](Param p, const char *n) {
        p.name = n;
        return p;
    };
    auto withValue = [](Param p, const char *v) {
        p.value = v;
        return p;
    };
    // Each case lists inputs first, then outputs, in registration order.
    const struct {
        const char *what;
        std::function<bool(TFiscalDevice &)> add;
        std::vector<Param> params;
    } cases[] = {
        {"read with result code, integer value with presence",
         [](TFiscalDevice &d) {
             return d.add_Read_255_ErrCode(QStringLiteral("V"), 3, T::ptInteger, QStringLiteral("1"),
                                           QStringLiteral("8"), true);
         },
         {name,
          index,
          readValue,
          errorCode,
          {"VarValue",
           T::ptInteger,
           {O::Presence, O::ParamType, O::UpperLimit, O::LowLimit},
           "1",
           "8",
           0,
           65535,
           "",
           false}}},
        {"read with P/F result, text value without presence, negative index",
         [](TFiscalDevice &d) {
             // A negative index is accepted for reads but leaves the Index value empty. With
             // presence false and a text type, VarValue gets no check options.
             return d.add_Read_255_ErrStatus(QStringLiteral("V"), -1, T::ptString, QStringLiteral("1"),
                                             QStringLiteral("8"), false);
         },
         {name,
          withValue(index, ""),
          readValue,
          errorStatus,
          {"VarValue", T::ptString, {}, "", "", 0, 65535, "", false}}},
        {"read of a text with presence",
         [](TFiscalDevice &d) {
             // For a text value, presence adds only the Presence check and no type or limit
             // checks.
             return d.add_Read_255_ErrCode(QStringLiteral("V"), 3, T::ptString, QString(), QString(), true);
         },
         {name, index, readValue, errorCode, {"VarValue", T::ptString, {O::Presence}, "", "", 0, 65535, "", false}}},
        {"write with result code",
         [](TFiscalDevice &d) {
             return d.add_Write_255(QStringLiteral("V"), 3, QStringLiteral("1.50"), T::ptRealForCurrency,
                                    QStringLiteral("0"), QStringLiteral("9.99"), 2, 5, {O::ParamType, O::LowLimit});
         },
         {name, index, writeValue, errorCode}},
        {"write with P/F result",
         [](TFiscalDevice &d) {
             return d.add_Write_255_ErrStatus(QStringLiteral("V"), 3, QStringLiteral("1.50"), T::ptRealForCurrency,
                                              QStringLiteral("0"), QStringLiteral("9.99"), 2, 5,
                                              {O::ParamType, O::LowLimit});
         },
         {name, index, writeValue, errorStatus}},
        {"grouped read",
         [](TFiscalDevice &d) {
             // Grouped reads rename the parameters to variable_Name, input_Value and output_Value.
             // Here output_Value gets type and limit checks but no Presence.
             return d.add_Read_255_ErrCode_ex01(true, QStringLiteral("G"), QStringLiteral("V"), 3, T::ptInteger,
                                                QStringLiteral("1"), QStringLiteral("8"));
         },
         {renamed(name, "variable_Name"),
          index,
          renamed(readValue, "input_Value"),
          errorCode,
          {"output_Value", T::ptInteger, {O::ParamType, O::UpperLimit, O::LowLimit}, "1", "8", 0, 65535, "", false}}},
        {"grouped write",
         [](TFiscalDevice &d) {
             return d.add_Write_255_ErrCode_ex01(true, QStringLiteral("G"), QStringLiteral("V"), 3,
                                                 QStringLiteral("1.50"), T::ptRealForCurrency, QStringLiteral("0"),
                                                 QStringLiteral("9.99"), 2, 5, {O::ParamType, O::LowLimit});
         },
         {name, index, writeValue, errorCode}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Rig per case keeps each registration at index 0.
        Rig rig;
        ASSERT_TRUE(c.add(rig.device));
        ASSERT_EQ(cmds(rig).Count(), 1);
        const TCommandsItem &cmd = *cmds(rig).GetItem(0);
        EXPECT_EQ(cmd.Value(), 255);
        // Inputs are gathered before outputs, so an index below iParamsCount marks an input.
        std::vector<const TIOItem *> actual;
        for (int i = 0; i < cmd.iParams().Count(); ++i)
            actual.push_back(cmd.iParams().GetItem(i));
        for (int i = 0; i < cmd.oParams().Count(); ++i)
            actual.push_back(cmd.oParams().GetItem(i));
        ASSERT_EQ(actual.size(), c.params.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            const Param &e = c.params[i];
            const TIOItem &a = *actual[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(int(i) < cmd.iParams().Count(), e.input);
            EXPECT_EQ(a.Name(), e.name);
            EXPECT_EQ(a.Value(), e.value);
            EXPECT_EQ(a.Properties().ValueType(), e.type);
            // Options are compared as bytes, so both the flags that are set and the ones that are
            // not must match.
            EXPECT_EQ(a.Properties().CheckOptions().toByte(), e.options.toByte());
            EXPECT_EQ(a.Properties().LowLimitValue(), e.low);
            EXPECT_EQ(a.Properties().UpperLimitValue(), e.upper);
            EXPECT_EQ(a.Properties().MinLengthValue(), e.min);
            EXPECT_EQ(a.Properties().MaxLengthValue(), e.max);
            // Every device-variable parameter shares the tab-after delimiter at position 1 with
            // length 1, and has its own length 0.
            EXPECT_EQ(a.Delimiter().Value(), "\t");
            EXPECT_EQ(a.Delimiter().DelimiterType(), TDelimiterType::Character);
            EXPECT_EQ(a.Delimiter().RelativePosition(), TDelimiterPositionStyle::AfterParameter);
            EXPECT_EQ(a.Delimiter().Position(), 1);
            EXPECT_EQ(a.Delimiter().Length(), 1);
            EXPECT_EQ(a.Length(), 0);
        }
    }
}

TEST(CommandRegistry, DefaultDelimiterFollowsThePacketFormat)
{
    Rig rig;
    // delimitersList returns a modifiable reference, which is how the list is seeded here.
    rig.device.delimitersList() = QStringList{QStringLiteral(";")};
    ASSERT_TRUE(rig.device.add_DefaultDelimiters());
    // The second call adds nothing, so the tab appears once.
    ASSERT_TRUE(rig.device.add_DefaultDelimiters());
    EXPECT_EQ(rig.device.delimitersList(), (QStringList{";", "\t"}));
    rig.device.dd()->LowLevel().setProtocolType(TPacketFormat::protocol_Type1);
    rig.device.delimitersList().clear();
    // After switching to protocol_Type1 and clearing the list, the default becomes a comma.
    ASSERT_TRUE(rig.device.add_DefaultDelimiters());
    EXPECT_EQ(rig.device.delimitersList(), QStringList{","});
}
