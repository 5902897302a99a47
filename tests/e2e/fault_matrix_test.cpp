// The fault matrix: every register operation against every way the line can
// misbehave (qnsim's fault rules), through the real device component on a
// pseudo-terminal. Each cell must fail with the fault's code and message,
// end within its deadline, and leave the register, the table and the target
// file as they were. Short line timeouts keep the whole matrix to a minute or
// two; the deadlines are generous for a loaded 2-core machine.
#include "app/TArticleOperations.h"
#include "app/TFiscalDeviceLink.h"
#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "fd/commands/TCommandsItem.h"
#include "logo/LogoPage.h"
#include "logo/TLoaderLogo.h"
#include "logo/TPictureControl.h"
#include "misc/TFDMisc.h"
#include "misc/UiHooks.h"
#include "qnsim/QnSim.h"
#include "support/CoreApplication.h"
#include "transport/TRS232Connector.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Line settings of the matrix: 150 ms byte deadline, 400 ms port read, 200 ms
// write, 300 ms for SYN, two attempts. A command's deadline comes to about
// 1.8 s (see TFiscalDevice::commandTimeBudget).
constexpr quint32 kByteDeadlineMs = 150;
constexpr qint64 kSynAllowanceMs = 300;

struct Fault {
    const char *name;
    const char *rule; // qnsim --fault, on every request
    int code;         // what the operation reports
    const char *message;
    bool commandRuns; // the register still carries the command out
};

// Gives up on the answer: the command's deadline or the byte deadline.
constexpr const char *kTimeoutText = "Timeout expired.";

const Fault kFaults[] = {
    // SYN without end: only the command's deadline ends the wait.
    {"EndlessSyn", "busy=40", -6, kTimeoutText, false},
    // A stray byte every 250 ms: slower than the byte deadline, faster than the
    // port's read timeout, so only the command's deadline ends it.
    {"SlowGarbage", "trickle=250", -6, kTimeoutText, false},
    // The register stops reading its line and answers nothing.
    {"StopsReading", "deaf", -6, kTimeoutText, false},
    // Half an answer, then the line is gone: the first attempt times out, the
    // resend finds the line's device vanished.
    {"ClosesMidAnswer", "drop", -16, "The device or resource does not exists.", true},
    // Every field of every answer is malformed.
    {"MalformedFields", "mangle", -10521, "Check whether the parameter is an integer value. [OUTPUT]", true},
};

struct Rig;

// The logo loader ends a failed transfer with -1 (the register's or the
// line's message is shown before).
constexpr int kLoaderFailed = -1;
constexpr const char *kLoaderFailedText = "General error / Unknown error.";

struct Operation {
    const char *name;
    int commands;            // the most commands it sends before it gives up
    bool connectsUnderFault; // the fault is there before the line is opened
    int code;                // expected code, 0: the fault's
    const char *message;     // expected message, nullptr: the fault's
    // Runs the operation; the code and message it reports.
    std::function<std::pair<int, QString>(Rig &)> run;
    // What must hold afterwards.
    std::function<void(Rig &, const Fault &)> check;
};

struct Dialogs : IDialogs {
    QStringList shown;
    void alert(const QString &, const QString &text) override { shown << text; }
    void info(const QString &, const QString &text) override { shown << text; }
    bool question(const QString &, const QString &, bool) override { return true; }
};

qnsim::TSimArticle simArticle(int plu, const char *name)
{
    qnsim::TSimArticle a;
    a.plu = plu;
    a.setNameText(QString::fromLatin1(name));
    return a;
}

struct Rig {
    QTemporaryDir dir;
    qnsim::QnSim sim;
    Dialogs dialogs;
    TErrContainer errors;
    TFDMisc misc;
    TFiscalDevice device;
    TFiscalDeviceLink link{&device};
    TArticleTable table;
    TArticleOperations ops{&table};
    TPictureControl picture{nullptr, 384, 120};
    TLoaderLogo loader;
    QByteArray initialLogo;
    QList<qnsim::TSimArticle> initialArticles;
    std::optional<std::pair<int, QString>> reported;

    Rig()
    {
        qntest::ensureCoreApplication();
        sim.setLogSink([](const QString &) {});
        fdsetup::applyDesignSettings(device, &errors, &misc);
        misc.setDialogs(&dialogs);
        device.setDialogs(&dialogs);
        TRS232Connector *rs = device.RS232();
        rs->init_TimeoutValues(100, 0, 400, 0, 200);
        rs->setExitByTime(true);
        rs->setExitByTimeValue(kByteDeadlineMs);
        device.setRepeatCount(2);
        device.setSynAllowance(kSynAllowanceMs);
        ops.setDevice(&link);
        ops.setErrContainer(&errors);
        ops.setDialogs(&dialogs);
        ops.setDeviceErrorReporter([this](int code, const QString &message) {
            if (!reported)
                reported = std::make_pair(code, message);
        });
        loader.setFiscalDevice(&device);
        loader.setImage(&picture);
        loader.Settings().setFolder(dir.filePath(QStringLiteral("Settings")));
    }
    ~Rig()
    {
        loader.setFiscalDevice(nullptr);
        if (device.RS232()->Active())
            device.RS232()->closeConnection();
    }

    bool start()
    {
        QString why;
        if (!sim.start(&why))
            return false;
        sim.putArticle(simArticle(1, "Hleb"));
        sim.putArticle(simArticle(2, "Mleko"));
        QImage logo(16, 8, QImage::Format_Mono);
        logo.fill(1);
        const QString stored = dir.filePath(QStringLiteral("stored.bmp"));
        logo.save(stored, "BMP");
        QFile f(stored);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        initialLogo = f.readAll();
        sim.setLogo(initialLogo);
        initialArticles = sim.articles();
        return true;
    }

    int connect()
    {
        // Connect as the window does: identification right after opening.
        device.dd()->i90().setGetAfterConnect(true);
        device.RS232()->setPortPath(sim.slavePath());
        try {
            return device.RS232()->openConnection();
        } catch (...) {
            return errors.LastErrorCode();
        }
    }

    std::pair<int, QString> last() const { return {errors.LastErrorCode(), errors.LastErrorMessage()}; }
    std::pair<int, QString> reportedOrLast() const { return reported ? *reported : last(); }

    QString writeFile(const char *name, const QByteArray &bytes) const
    {
        const QString p = dir.filePath(QLatin1String(name));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }
    static QByteArray readFile(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray headerLine() const
    {
        QByteArray value;
        sim.withDevice([&](qnsim::TSimDevice &d) {
            for (const qnsim::TSimVariable &v : d.variables())
                if (v.name == "HeaderLine")
                    value = v.values.value(0);
        });
        return value;
    }
    // A row the register does not hold, so that the table's rows are known.
    void tableWithOneRow()
    {
        TArticle a;
        a.PLU = 77;
        a.Name = QStringLiteral("Keep");
        table.append(a);
    }
};

QStringList pluNames(const QList<qnsim::TSimArticle> &items)
{
    QStringList out;
    for (const auto &a : items)
        out << QString::number(a.plu) + u':' + a.nameText();
    return out;
}

// Writing and deleting say the failure in a sentence of their own (which row,
// how many rows were written): it carries the container's text, and the code
// and text are the container's.
std::pair<int, QString> containerFailureNamedInTheReport(const Rig &rig)
{
    const auto [code, message] = rig.last();
    QString text = message;
    while (text.endsWith(u'.'))
        text.chop(1);
    EXPECT_TRUE(rig.reported.has_value());
    if (rig.reported) {
        EXPECT_EQ(rig.reported->first, code);
        EXPECT_TRUE(rig.reported->second.contains(text)) << rig.reported->second.toStdString();
    }
    return {code, message};
}

void registerUnchanged(Rig &rig, const Fault &fault)
{
    if (!fault.commandRuns)
        EXPECT_EQ(pluNames(rig.sim.articles()), pluNames(rig.initialArticles)) << "the register's articles";
}

void tableKeepsOnlyItsRow(Rig &rig, const Fault &)
{
    // No row made up from a broken answer; the row it had may stay or go.
    for (int i = 0; i < rig.table.count(); ++i)
        EXPECT_EQ(rig.table.at(i).PLU, 77) << "row " << i;
}

const Operation kOperations[] = {
    {"Identification", 3, true, -3, "Open error",
     [](Rig &rig) {
         const int code = rig.connect(); // before the message is taken
         return std::make_pair(code, rig.errors.get_ErrorMessageByCode(code));
     },
     [](Rig &, const Fault &) {}},
    {"ReadItems", 3, false, 0, nullptr,
     [](Rig &rig) {
         rig.tableWithOneRow();
         const TOperationResult r = rig.ops.readItemsFromEcr();
         EXPECT_FALSE(r.ok());
         return rig.reportedOrLast();
     },
     tableKeepsOnlyItsRow},
    {"WriteItems", 2, false, 0, nullptr,
     [](Rig &rig) {
         rig.tableWithOneRow();
         const TOperationResult r = rig.ops.saveItemsToEcr();
         EXPECT_FALSE(r.ok());
         return containerFailureNamedInTheReport(rig);
     },
     [](Rig &rig, const Fault &f) {
         registerUnchanged(rig, f);
         ASSERT_EQ(rig.table.count(), 1) << "the table is not changed by writing it";
         EXPECT_EQ(rig.table.at(0).Name, QStringLiteral("Keep"));
     }},
    {"DeleteItems", 2, false, 0, nullptr,
     [](Rig &rig) {
         rig.tableWithOneRow();
         const TOperationResult r = rig.ops.deleteItemsInEcr(false);
         EXPECT_FALSE(r.ok());
         return containerFailureNamedInTheReport(rig);
     },
     [](Rig &rig, const Fault &f) {
         registerUnchanged(rig, f);
         EXPECT_EQ(rig.table.count(), 1) << "a failed delete keeps the table";
     }},
    {"LogoUpload", 2, false, kLoaderFailed, kLoaderFailedText,
     [](Rig &rig) {
         QImage image(384, 120, QImage::Format_Mono);
         image.fill(0);
         const QString file = rig.dir.filePath(QStringLiteral("upload.bmp"));
         image.save(file, "BMP");
         const int code = logo::sendLogo(rig.loader, file);
         return std::make_pair(code, rig.errors.get_ErrorMessageByCode(code));
     },
     [](Rig &rig, const Fault &) { EXPECT_EQ(rig.sim.logo(), rig.initialLogo) << "the register keeps its logo"; }},
    {"LogoDownload", 2, false, kLoaderFailed, kLoaderFailedText,
     [](Rig &rig) {
         const QString target = rig.writeFile("target.bmp", "keep");
         const int code = rig.loader.save_ToFile(target);
         return std::make_pair(code, rig.errors.get_ErrorMessageByCode(code));
     },
     [](Rig &rig, const Fault &) {
         EXPECT_EQ(Rig::readFile(rig.dir.filePath(QStringLiteral("target.bmp"))), "keep") << "target file untouched";
     }},
    {"VariableRead", 2, false, 0, nullptr,
     [](Rig &rig) {
         EXPECT_TRUE(rig.device.add_Read_255_ErrCode(QStringLiteral("HeaderLine"), 0, TParameterType::ptString,
                                                     QString(), QString(), false));
         EXPECT_FALSE(rig.device.findAndExecute(QStringLiteral("read_HeaderLine")) && rig.errors.LastErrorCode() == 0);
         return rig.last();
     },
     [](Rig &, const Fault &) {}},
    {"VariableWrite", 2, false, 0, nullptr,
     [](Rig &rig) {
         rig.reported.reset();
         EXPECT_TRUE(rig.device.add_Write_255(QStringLiteral("HeaderLine"), 0, QStringLiteral("CHANGED"),
                                              TParameterType::ptString, QString(), QString(), 1, 40,
                                              {TCheckParamOption::Presence}));
         EXPECT_FALSE(rig.device.findAndExecute(QStringLiteral("write_HeaderLine")) && rig.errors.LastErrorCode() == 0);
         return rig.last();
     },
     [](Rig &rig, const Fault &f) {
         if (!f.commandRuns)
             EXPECT_NE(rig.headerLine(), QByteArray("CHANGED")) << "the register's variable";
     }},
};

struct Cell {
    const Fault *fault;
    const Operation *operation;
};

// Keeps the test names readable and the same from build to build.
void PrintTo(const Cell &cell, std::ostream *os)
{
    *os << cell.operation->name << " under " << cell.fault->name << " (" << cell.fault->rule << ")";
}

std::vector<Cell> allCells()
{
    std::vector<Cell> cells;
    for (const Fault &f : kFaults)
        for (const Operation &o : kOperations)
            cells.push_back({&f, &o});
    return cells;
}

class FaultMatrix : public ::testing::TestWithParam<Cell> {};

} // namespace

TEST_P(FaultMatrix, FailsWithinItsDeadlineAndChangesNothing)
{
    const Fault &fault = *GetParam().fault;
    const Operation &op = *GetParam().operation;
    Rig rig;
    ASSERT_TRUE(rig.start());
    if (op.connectsUnderFault) {
        rig.sim.addFault(QString::fromLatin1(fault.rule));
    } else {
        ASSERT_EQ(rig.connect(), 0) << rig.errors.LastErrorMessage().toStdString();
        rig.sim.addFault(QString::fromLatin1(fault.rule));
    }
    const qint64 budget = rig.device.commandTimeBudget(64);
    const qint64 bound = op.commands * budget * 3 / 2 + 3000;

    QElapsedTimer clock;
    clock.start();
    const auto [code, message] = op.run(rig);
    const qint64 elapsed = clock.elapsed();

    EXPECT_EQ(code, op.code ? op.code : fault.code);
    EXPECT_EQ(message, QString::fromUtf8(op.message ? op.message : fault.message));
    EXPECT_LT(elapsed, bound) << "ended after " << elapsed << " ms; one command may take " << budget << " ms";
    op.check(rig, fault);
    if (HasFailure()) {
        for (const QString &text : rig.dialogs.shown)
            ADD_FAILURE() << "shown: " << text.toStdString();
        for (const auto &r : rig.sim.requests())
            ADD_FAILURE() << "request " << r.command << " " << r.data.toStdString() << " [" << r.faults.toStdString()
                          << "]";
    }
}

INSTANTIATE_TEST_SUITE_P(LineFaults, FaultMatrix, ::testing::ValuesIn(allCells()),
                         [](const ::testing::TestParamInfo<Cell> &info) {
                             return std::string(info.param.operation->name) + "_" + info.param.fault->name;
                         });
