// Composing and running command descriptions: the input text, the exchange
// with a scripted register, the three ways of filling the output parameters,
// refused commands, output checks, and device variables read and written on
// the virtual register.
#include "fd_test_helpers.h"

#include "fd/commands/TCommandsItem.h"
#include "qnsim/QnSim.h"

#include <gtest/gtest.h>

#include <QMutex>

using namespace fdtest;
using O = TCheckParamOption;
using T = TParameterType;
using DT = TDelimiterType;
using RP = TDelimiterPositionStyle;

namespace {

// The tests call this right after an add_ call and rely on the new command being the last one in
// the device's collection.
TCommandsItem *lastCommand(Rig &rig)
{
    TCustomCommands &c = *rig.device.dd()->cmds();
    return c.GetItem(c.Count() - 1);
}

// Names each parameter p<N>, where N counts the parameters already on the command across both
// lists, so the first is p0 and the next p1 whichever list it joins. Limits are left empty and
// lengths set to 1 to 255.
bool addParam(Rig &rig, TCommandsItem *cmd, TParamCase list, const QString &value, T type, TCheckOptions options,
              RP where, DT kind, const QString &delimiter, qint32 position = 1, qint32 length = 1)
{
    return rig.device.add_DDParam(cmd, list, value,
                                  QStringLiteral("p%1").arg(cmd->iParams().Count() + cmd->oParams().Count()), type,
                                  QString(), QString(), 0, 255, options, where, kind, delimiter, position, length, 0);
}

// The output values in list order, for comparison with an expected list.
QStringList outValues(const TCommandsItem &cmd)
{
    QStringList v;
    for (int i = 0; i < cmd.oParams().Count(); ++i)
        v << cmd.oParams().GetItem(i)->Value();
    return v;
}

// A scripted register that answers every request with the next text of a list
// (the last one repeats), result field included.
class AnsweringRegister {
public:
    // Answers with the default result "0\t" when no text is set. With more than one text queued it
    // consumes the front one; the last text is returned without removal, so answer({"a","b"})
    // yields a, b, b, b. The lock is needed because the lambda runs on the register's side while
    // the test calls answer. fMutex and fAnswers are declared before fRegister, so they are
    // constructed before the register that calls this lambda and destroyed after it.
    AnsweringRegister()
        : fRegister([this](const Request &r, int) {
              QMutexLocker lock(&fMutex);
              const QByteArray data =
                  fAnswers.isEmpty() ? QByteArray("0\t") : (fAnswers.size() > 1 ? fAnswers.takeFirst() : fAnswers[0]);
              return answer2(r.seq(), r.cmd(), data);
          })
    {
    }
    // Replaces the whole queue under the lock, discarding any texts not yet sent.
    void answer(QList<QByteArray> answers)
    {
        QMutexLocker lock(&fMutex);
        fAnswers = std::move(answers);
    }
    ScriptedRegister &line() { return fRegister; }

private:
    QMutex fMutex;
    QList<QByteArray> fAnswers;
    ScriptedRegister fRegister;
};

// A rig connected to the scripted register. The base Rig and the register exist before the body
// runs, so the body can open the slave side. opened stays false if the line could not be set up,
// and the tests assert on it before going on.
struct LineRig : Rig {
    LineRig()
    {
        if (line.line().ok())
            opened = open(line.line().slavePath());
    }
    QList<Request> requests() { return line.line().requests(); }
    AnsweringRegister line;
    bool opened = false;
};

} // namespace

// Delimiters may be given by name ("TAB", "LF") or as the character itself, and a "before"
// delimiter is written ahead of its value. Bracketed names inside a string value are converted
// too: "[TAB]y" is sent as a tab followed by y. Only the real value has its comma turned into a
// dot; the string "1,5" keeps its comma.
TEST(CommandPrepare, ComposesTheInputText)
{
    Rig rig;
    ASSERT_TRUE(rig.device.add_DDCommand(50, 0, 0));
    TCommandsItem *cmd = lastCommand(rig);
    ASSERT_TRUE(
        addParam(rig, cmd, TParamCase::inputParam, "x", T::ptString, {}, RP::AfterParameter, DT::Character, "TAB"));
    ASSERT_TRUE(addParam(rig, cmd, TParamCase::inputParam, "12,50", T::ptRealForCurrency, {O::ParamType},
                         RP::AfterParameter, DT::Character, "\t"));
    ASSERT_TRUE(
        addParam(rig, cmd, TParamCase::inputParam, "1,5", T::ptString, {}, RP::BeforeParameter, DT::Character, ";"));
    ASSERT_TRUE(
        addParam(rig, cmd, TParamCase::inputParam, "[TAB]y", T::ptString, {}, RP::AfterParameter, DT::Character, "LF"));

    // 12,50 is not a real number with the "." separator.
    rig.errors.setLastErrorCode(0);
    // A failed Prepare leaves no input text and the command not prepared.
    EXPECT_FALSE(cmd->Prepare());
    EXPECT_EQ(rig.code(), -10505);
    EXPECT_TRUE(cmd->iString().isEmpty());
    EXPECT_FALSE(cmd->prepared());

    // Without the input checks it is composed, with its comma made a dot.
    cmd->setCheckInput(false);
    ASSERT_TRUE(cmd->Prepare());
    EXPECT_EQ(cmd->iString(), QStringLiteral("x\t12.50\t;1,5\ty\n"));
    EXPECT_TRUE(cmd->prepared());

    // The code is 0 after this successful Prepare, even though the earlier failure had set it.
    cmd->setCheckInput(true);
    cmd->iParams().GetItem(1)->setValue(QStringLiteral("12.50"));
    ASSERT_TRUE(cmd->Prepare());
    EXPECT_EQ(rig.code(), 0);

    // An unclosed bracket would lose the whole text in the symbol conversion.
    cmd->iParams().GetItem(0)->setValue(QStringLiteral("a[b"));
    cmd->iParams().GetItem(3)->setValue(QStringLiteral("y"));
    EXPECT_FALSE(cmd->Prepare());
    EXPECT_EQ(rig.code(), -1);
    EXPECT_TRUE(cmd->iString().isEmpty());

    // A description built on its own, not added through a device, cannot compose its text.
    TCommandsItem loose;
    EXPECT_FALSE(loose.Prepare()) << "a description outside a device component";
}

// The read command sends the variable name, the index and an empty value, each ending in a TAB.
// The answer is split only at the output parameters' TAB, so the comma in "LINE, 2" stays even
// though ";" and "," were put in the delimiter list beforehand. Execution replaces that list with
// the format's "\t".
TEST(CommandExecute, ReadsAVariableByFields)
{
    LineRig rig;
    ASSERT_TRUE(rig.opened);
    ASSERT_TRUE(
        rig.device.add_Read_255_ErrCode(QStringLiteral("HeaderLine"), 2, T::ptString, QString(), QString(), true));
    TCommandsItem *cmd = lastCommand(rig);
    rig.device.delimitersList() = QStringList{QStringLiteral(";"), QStringLiteral(",")};
    rig.line.answer({"0\tLINE, 2\t"});

    ASSERT_TRUE(rig.device.findAndExecute(QStringLiteral("read_HeaderLine")))
        << rig.errors.LastErrorMessage().toStdString();
    EXPECT_EQ(rig.code(), 0);
    const QList<Request> sent = rig.requests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].cmd(), 255);
    EXPECT_EQ(sent[0].data(), QByteArray("HeaderLine\t2\t\t"));
    EXPECT_EQ(outValues(*cmd), (QStringList{"0", "LINE, 2"})) << "split at the parameters' TAB only";
    EXPECT_EQ(cmd->oString(), QStringLiteral("0\tLINE, 2\t"));
    EXPECT_EQ(rig.device.delimitersList(), QStringList{"\t"}) << "only the format's delimiter stays";
    EXPECT_FALSE(cmd->prepared());

    // Every execution composes again from the current values.
    cmd->iParams().find(QStringLiteral("Index"))->setValue(QStringLiteral("5"));
    ASSERT_TRUE(rig.device.findAndExecute(255, 1, 0));
    ASSERT_EQ(rig.requests().size(), 2);
    EXPECT_EQ(rig.requests()[1].data(), QByteArray("HeaderLine\t5\t\t"));
}

// The register's refusal code becomes the outcome and the first output value, and the second
// output is left empty. The table then shows the output checks: "12.5" passes unchecked, fails
// checked (currency needs two decimals), "100.00" exceeds 99.99, an empty value fails, and "12.50"
// passes.
TEST(CommandExecute, RefusalsAndFailedChecksAreFailures)
{
    LineRig rig;
    ASSERT_TRUE(rig.opened);
    ASSERT_TRUE(rig.device.add_Read_255_ErrCode(QStringLiteral("VatRate"), 0, T::ptRealForCurrency,
                                                QStringLiteral("0.00"), QStringLiteral("99.99"), true));
    TCommandsItem *cmd = lastCommand(rig);

    // The register refuses: the code is the outcome and the first output parameter carries it.
    rig.line.answer({"-112201\t"});
    EXPECT_FALSE(cmd->Execute());
    EXPECT_EQ(rig.code(), -112201);
    EXPECT_EQ(outValues(*cmd), (QStringList{"-112201", ""}));

    const struct {
        QByteArray answer;
        bool checkOutput;
        bool result;
        int code;
    } cases[] = {
        {"0\t12.5\t", false, true, 0},  {"0\t12.5\t", true, false, -10505}, {"0\t100.00\t", true, false, -10506},
        {"0\t\t", true, false, -10524}, {"0\t12.50\t", true, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + (c.checkOutput ? " checked" : ""));
        rig.line.answer({c.answer});
        cmd->setCheckOutput(c.checkOutput);
        EXPECT_EQ(cmd->Execute(), c.result);
        EXPECT_EQ(rig.code(), c.code);
    }

    // A failed input check sends nothing.
    const int before = int(rig.requests().size());
    ASSERT_TRUE(rig.device.add_Write_255(QStringLiteral("VatRate"), 0, QString(), T::ptString, QString(), QString(), 1,
                                         20, {O::Presence}));
    EXPECT_FALSE(rig.device.findAndExecute(QStringLiteral("write_VatRate")));
    EXPECT_EQ(rig.code(), -10500);
    EXPECT_EQ(rig.requests().size(), before);
}

TEST(CommandExecute, OtherParsingCases)
{
    LineRig rig;
    ASSERT_TRUE(rig.opened);
    ASSERT_TRUE(rig.device.add_DDCommand(60, 0, 0));
    TCommandsItem *cmd = lastCommand(rig);
    ASSERT_TRUE(
        addParam(rig, cmd, TParamCase::outputParam, "", T::ptString, {}, RP::AfterParameter, DT::Character, "\t"));
    ASSERT_TRUE(
        addParam(rig, cmd, TParamCase::outputParam, "", T::ptString, {}, RP::BeforeParameter, DT::Position, "", 3, 3));

    // By delimiter attributes: the result up to the TAB, then three characters from the third.
    rig.line.answer({"0\tABCDEF"});
    ASSERT_TRUE(cmd->Execute()) << rig.errors.LastErrorMessage().toStdString();
    EXPECT_EQ(outValues(*cmd), (QStringList{"0", "CDE"}));

    // Without parsing, the whole answer goes into the first output, the others stay empty, and the
    // answer field list holds the whole answer as one entry.
    cmd->setParsingCase(TParsingCaseType::pct_WithoutParsing);
    rig.line.answer({"0\tA\tB\t"});
    ASSERT_TRUE(cmd->Execute());
    EXPECT_EQ(outValues(*cmd), (QStringList{"0\tA\tB\t", ""}));
    EXPECT_EQ(rig.device.answerFieldsList(), QStringList{"0\tA\tB\t"});

    // An answer whose second character is not the comma.
    cmd->setParsingCase(TParsingCaseType::pct_BGKLEN_02);
    EXPECT_FALSE(cmd->Execute());
    EXPECT_EQ(rig.code(), -33028);
    EXPECT_EQ(rig.device.delimitersList(), QStringList{"\t"});
}

// Round trip through the simulator: the written footer line is read back from it. The two refusals
// show both error paths: a register code in the result and, for the Sys command, in the first
// output. Each of the four executions, the refused ones included, leaves one request in the
// simulator's log.
TEST(DeviceVariablesOnTheVirtualRegister, WriteThenReadBack)
{
    qnsim::QnSim sim;
    ASSERT_TRUE(sim.start());
    Rig rig;
    rig.device.RS232()->init_TimeoutValues(100, 0, 500, 100, 1000);
    rig.device.RS232()->setExitByTimeValue(1000);
    ASSERT_TRUE(rig.open(sim.slavePath()));

    TFiscalDevice &d = rig.device;
    ASSERT_TRUE(d.add_Read_255_ErrCode(QStringLiteral("FooterLine"), 1, T::ptString, QString(), QString(), false));
    ASSERT_TRUE(d.add_Write_255(QStringLiteral("FooterLine"), 1, QStringLiteral("Hvala na poseti"), T::ptString,
                                QString(), QString(), 1, 40, {O::Presence, O::MaxLength}));
    ASSERT_TRUE(d.add_Write_255(QStringLiteral("SerialNumber"), 0, QStringLiteral("X"), T::ptString, QString(),
                                QString(), 1, 40, {O::Presence}));
    ASSERT_TRUE(d.add_Read_255_ErrCode_ex01(true, QStringLiteral("Sys"), QStringLiteral("NoSuchVariable"), 0,
                                            T::ptString, QString(), QString()));

    ASSERT_TRUE(d.findAndExecute(QStringLiteral("write_FooterLine"))) << rig.errors.LastErrorMessage().toStdString();
    EXPECT_EQ(rig.code(), 0);
    ASSERT_TRUE(d.findAndExecute(QStringLiteral("read_FooterLine"))) << rig.errors.LastErrorMessage().toStdString();
    const TCommandsItem *read = d.find(QStringLiteral("read_FooterLine"));
    EXPECT_EQ(read->oParams().find(QStringLiteral("ErrorCode"))->Value(), "0");
    EXPECT_EQ(read->oParams().find(QStringLiteral("VarValue"))->Value(), "Hvala na poseti");

    EXPECT_FALSE(d.findAndExecute(255, 2, 1)) << "a read-only variable";
    EXPECT_EQ(rig.code(), -101003);
    // The short name finds the command whose full name, used by find below, carries the "Sys_"
    // prefix.
    EXPECT_FALSE(d.findAndExecute(QStringLiteral("Get_NoSuchVariable")));
    EXPECT_EQ(rig.code(), -112201);
    EXPECT_EQ(d.find(QStringLiteral("Sys_Get_NoSuchVariable"))->oParams().GetItem(0)->Value(), "-112201");

    const QList<qnsim::TSimRequestRecord> log = sim.requests();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].data, QByteArray("FooterLine\t1\tHvala na poseti\t"));
    EXPECT_EQ(log[1].data, QByteArray("FooterLine\t1\t\t"));
}

// A Value parameter marked literal is sent exactly as written, brackets and backslashes included.
// Unmarked, hex pairs inside brackets become bytes and other characters stay ("x[1BJ80]y" sends x,
// 0x1B, J, 0x80, y). An unmarked "[RSD]" disappears from the sent text.
TEST(DeviceVariablesOnTheVirtualRegister, LiteralValuesAndBracketedBytesArriveAsWritten)
{
    qnsim::QnSim sim;
    ASSERT_TRUE(sim.start());
    Rig rig;
    rig.device.RS232()->init_TimeoutValues(100, 0, 500, 100, 1000);
    rig.device.RS232()->setExitByTimeValue(1000);
    ASSERT_TRUE(rig.open(sim.slavePath()));
    TFiscalDevice &d = rig.device;

    // value: the Value parameter's text; literal: marked as data; sent: the
    // command's data bytes as the register received them.
    struct Case {
        QString value;
        bool literal;
        QByteArray sent;
    };
    const Case cases[] = {
        {QStringLiteral("Cena [RSD]"), true, "HeaderLine\t0\tCena [RSD]\t"},
        {QStringLiteral("C:\\new\\trade"), true, "HeaderLine\t0\tC:\\new\\trade\t"},
        {QStringLiteral("a]b[c"), true, "HeaderLine\t0\ta]b[c\t"},
        // Described text keeps its notation; a byte in brackets is the byte.
        {QStringLiteral("x[1BJ80]y"), false, "HeaderLine\t0\tx\x1BJ\x80y\t"},
        {QStringLiteral("[1B!C0][1B$98DA]"), false, "HeaderLine\t0\t\x1B!\xC0\x1B$\x98\xDA\t"},
        {QStringLiteral("Cena [RSD]"), false, "HeaderLine\t0\tCena \t"},
    };
    // The simulator's log accumulates over the loop, so each case expects one more request and
    // checks only the last one.
    int expectedRequests = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // Clearing before each add leaves a single write_HeaderLine, so the find below returns the
        // one just added.
        d.clear_DDCommands();
        ASSERT_TRUE(d.add_Write_255(QStringLiteral("HeaderLine"), 0, c.value, T::ptString, QString(), QString(), 1, 255,
                                    {O::Presence}));
        // The literal mark is set after the command is added and before it is executed.
        d.find(QStringLiteral("write_HeaderLine"))->iParams().find(QStringLiteral("Value"))->setLiteral(c.literal);
        EXPECT_TRUE(d.findAndExecute(QStringLiteral("write_HeaderLine")))
            << rig.errors.LastErrorMessage().toStdString();
        const QList<qnsim::TSimRequestRecord> log = sim.requests();
        ASSERT_EQ(log.size(), ++expectedRequests);
        EXPECT_EQ(log.last().data, c.sent);
    }
}
