// Stop while the register is silent: every operation of the window ends soon
// after Stop, in the middle of the register's timeout, says what was done,
// and the window keeps handling its messages all the while.
#include "WindowTestSupport.h"
#include "app/TArticleTable.h"
#include "fd/TFiscalDevice.h"
#include "qnsim/QnSim.h"
#include "transport/TComPortsUsage.h"
#include "transport/TRS232Connector.h"
#include "window/TfmMain.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

qnsim::TSimArticle simArticle(int plu, const QString &name)
{
    qnsim::TSimArticle a;
    a.plu = plu;
    a.setNameText(name);
    a.price = 100;
    return a;
}

struct StopCase;
void PrintTo(const StopCase &c, std::ostream *os);

struct StopCase {
    const char *name;
    const char *fault;  // the register falls silent at this request
    const char *button; // what starts the operation
    // What the operation says once stopped, and what the same operation says
    // when it runs again without the fault. {entry} and {link} stand for the
    // port list's entry and the register's line.
    QStringList stopped;
    QStringList again;
    int rowsAfter; // rows in the table once stopped
    int registerArticlesAfter;
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

class StopWhileSilent : public ::testing::TestWithParam<StopCase> {
protected:
    ApplicationFirst app;
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
        // The tool's own files (the logo settings) go to the test's folder.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            savedEnv.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qputenv(name, dir.filePath(QLatin1String(name)).toLocal8Bit());
        }
        QString why;
        ASSERT_TRUE(sim.start(&why)) << why.toStdString();
        sim.setLogSink([](const QString &) {});
        for (int plu = 1; plu <= 6; ++plu)
            sim.putArticle(simArticle(plu, QStringLiteral("Reg%1").arg(plu)));
        QImage picture(384, 120, QImage::Format_Mono);
        picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        picture.fill(1);
        ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("logo.bmp")), "BMP"));
        for (int i = 0; i < 2; ++i)
            files.will(IFileChooser::OpenBmp, dir.filePath(QStringLiteral("logo.bmp")));
        window.setDialogs(&dialogs);
        window.setFileChooser(&files);
        window.setVirtualRegisterLink(sim.slavePath());
        window.show();
        for (int plu = 11; plu <= 15; ++plu) {
            TArticle a;
            a.PLU = plu;
            a.Name = QStringLiteral("Mine%1").arg(plu);
            window.fdmt_Articles()->append(a);
        }
    }
    void TearDown() override
    {
        TComPortsUsage::removeVirtualPort(sim.slavePath());
        for (const SavedEnv &v : savedEnv)
            v.set ? qputenv(v.name, v.value) : qunsetenv(v.name);
    }

    QStringList expected(const QStringList &lines) const
    {
        QStringList out;
        for (QString line : lines)
            out << line.replace(QLatin1String("{entry}"), window.cbx_ComPorts()->currentText())
                       .replace(QLatin1String("{link}"), sim.slavePath());
        return out;
    }
    bool silentRequestSeen() const
    {
        const auto requests = sim.requests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const qnsim::TSimRequestRecord &r) { return !r.faults.isEmpty(); });
    }

    struct SavedEnv {
        const char *name;
        bool set;
        QByteArray value;
    };
    std::vector<SavedEnv> savedEnv;
    QTemporaryDir dir;
    qnsim::QnSim sim;
    RecordingDialogs dialogs;
    ScriptedFiles files;
    TfmMain window;
};

TEST_P(StopWhileSilent, StopEndsTheOperationSoonAndTheWindowKeepsRunning)
{
    const StopCase &c = GetParam();
    const bool connecting = QByteArray(c.button) == "btnConnect";
    if (!connecting) {
        window.btnConnectClick();
        ASSERT_TRUE(window.Connected()) << dialogs.shown.join('\n').toStdString();
    }
    ASSERT_TRUE(sim.addFault(QString::fromLatin1(c.fault)));
    dialogs.shown.clear();

    // A timer ticking every 20 ms: the largest gap between its ticks is the
    // longest time the window did not handle its messages. Stop is pressed
    // once the register has been silent for a while.
    QElapsedTimer clock;
    qint64 lastTick = -1, largestGap = 0, silentSince = -1, stoppedAt = -1;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick >= 0)
            largestGap = std::max(largestGap, now - lastTick);
        lastTick = now;
        if (stoppedAt >= 0)
            return;
        if (silentSince < 0 && silentRequestSeen())
            silentSince = now;
        if (silentSince >= 0 && now - silentSince >= 500) {
            stoppedAt = now;
            window.button("btnStop")->click();
        }
    });
    clock.start();
    ticker.start();
    window.button(c.button)->click();
    const qint64 ended = clock.elapsed();
    ticker.stop();

    ASSERT_GE(stoppedAt, 0) << "the window never handled its messages while the register was silent";
    EXPECT_LT(ended - stoppedAt, 2000) << "Stop took too long";
    EXPECT_LT(largestGap, 1000) << "the window stood still";
    EXPECT_EQ(dialogs.shown, expected(c.stopped));
    EXPECT_FALSE(window.Working());
    EXPECT_EQ(window.fdmt_Articles()->count(), c.rowsAfter);
    EXPECT_EQ(sim.articles().size(), c.registerArticlesAfter);
    EXPECT_TRUE(sim.logo().isEmpty());
    EXPECT_EQ(window.Connected(), !connecting);
    EXPECT_EQ(window.fDevice()->RS232()->Active(), !connecting);

    // The Stop of the last operation does not end the next one.
    sim.clearFaults();
    dialogs.shown.clear();
    window.button(c.button)->click();
    EXPECT_EQ(dialogs.shown, expected(c.again));
    EXPECT_TRUE(window.Connected());
}

INSTANTIATE_TEST_SUITE_P(
    EachOperation, StopWhileSilent,
    ::testing::Values(StopCase{"Connect",
                               "silent",
                               "btnConnect",
                               {"info: Connecting to {entry} ({link}) stopped; the port is closed."},
                               {},
                               5,
                               6},
                      StopCase{"Read",
                               "cmd=107,sub=R,skip=3,silent",
                               "btnReadECR",
                               {"info: Reading stopped: 3 rows were read."},
                               {},
                               3,
                               6},
                      StopCase{
                          "Save",
                          "cmd=107,sub=P,skip=2,silent",
                          "btnSaveECR",
                          {"info: Writing stopped: 2 of 5 rows were written; PLU 13 (row 3) was not confirmed by the "
                           "register."},
                          {"info: Data saved to the device."},
                          5,
                          8},
                      StopCase{"Delete",
                               "cmd=107,sub=D,silent",
                               "btnDEL",
                               {"question: Delete items, are you sure?",
                                "info: Deleting stopped before the register confirmed it; the table is unchanged."},
                               {"question: Delete items, are you sure?", "info: Items deleted."},
                               5,
                               6},
                      StopCase{"LoadLogo",
                               "cmd=202,skip=5,silent",
                               "btnLoadLogo",
                               {"info: Logo transfer stopped; the register keeps its previous logo."},
                               {"info: Logo loaded."},
                               5,
                               6}),
    [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

// Stop during a Save to a register that answers: the row in progress is
// written and counted, no further row is sent.
TEST_F(StopWhileSilent, StopDuringASaveEndsAfterTheRowInProgress)
{
    window.btnConnectClick();
    ASSERT_TRUE(window.Connected()) << dialogs.shown.join('\n').toStdString();
    ASSERT_TRUE(sim.addFault(QStringLiteral("cmd=107,sub=P,delay=100")));
    dialogs.shown.clear();
    bool stopOffered = false;
    QTimer::singleShot(0, &window, [&] {
        stopOffered = window.button("btnStop")->isEnabled();
        window.button("btnStop")->click();
    });
    window.button("btnSaveECR")->click();
    EXPECT_TRUE(stopOffered);
    EXPECT_EQ(dialogs.shown, QStringList("info: Writing stopped: 1 of 5 rows were written."));
    EXPECT_EQ(sim.articles().size(), 7);
    EXPECT_TRUE(sim.article(11).has_value());
    EXPECT_FALSE(window.button("btnStop")->isEnabled());
    EXPECT_TRUE(window.button("btnSaveECR")->isEnabled());
}

} // namespace
