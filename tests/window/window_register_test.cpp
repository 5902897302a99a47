// The window against the virtual register on a pseudo-terminal: connecting,
// reading, saving, deleting, stopping, and nothing else starting meanwhile.
#include "WindowTestSupport.h"
#include "app/TArticleModel.h"
#include "app/TArticleTable.h"
#include "fd/TFiscalDevice.h"
#include "qnsim/QnSim.h"
#include "transport/TComPortsUsage.h"
#include "transport/TRS232Connector.h"
#include "window/TArticleGrid.h"
#include "window/TProgressGauge.h"
#include "window/TfmMain.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

qnsim::TSimArticle simArticle(int plu, const QString &name, qint64 price)
{
    qnsim::TSimArticle a;
    a.plu = plu;
    a.setNameText(name);
    a.price = price;
    return a;
}

class WindowOnRegister : public ::testing::Test {
protected:
    ApplicationFirst app;
    void SetUp() override
    {
        ensureApplication();
        QString why;
        ASSERT_TRUE(sim.start(&why)) << why.toStdString();
        sim.setLogSink([](const QString &) {});
        link = sim.slavePath();
        window.setDialogs(&dialogs);
        window.setVirtualRegisterLink(link);
        window.show();
    }
    void TearDown() override { TComPortsUsage::removeVirtualPort(link); }

    void connectWindow()
    {
        window.btnConnectClick();
        ASSERT_TRUE(window.Connected()) << dialogs.shown.join('\n').toStdString();
    }

    // The data of every article command as sent, TAB shown as "|".
    QStringList itemRequests() const
    {
        QStringList out;
        for (const auto &r : sim.requests())
            if (r.command == 107)
                out << QString::fromLatin1(r.data).replace(u'\t', u'|');
        return out;
    }

    qnsim::QnSim sim;
    QString link;
    RecordingDialogs dialogs;
    TfmMain window;
};

TEST_F(WindowOnRegister, VirtualRegisterIsListedFirstAndSelected)
{
    QComboBox *ports = window.cbx_ComPorts();
    ASSERT_GE(ports->count(), 1);
    EXPECT_EQ(ports->currentIndex(), 0);
    EXPECT_TRUE(ports->currentText().startsWith("COM ")) << ports->currentText().toStdString();
    EXPECT_EQ(window.selectedDevice(), link);
    EXPECT_TRUE(window.lblDevice()->text().startsWith(link));
}

TEST_F(WindowOnRegister, ConnectAndDisconnect)
{
    connectWindow();
    EXPECT_EQ(window.btnConnect()->text(), "Disconnect");
    EXPECT_TRUE(window.fDevice()->RS232()->Active());
    EXPECT_EQ(window.fDevice()->RS232()->baudRate(), 115200);
    for (const char *name : {"btnReadECR", "btnDEL", "btnLoadLogo", "btnDelLogo"})
        EXPECT_TRUE(window.button(name)->isEnabled()) << name;
    EXPECT_FALSE(window.button("btnStop")->isEnabled());
    // The identification was read after opening.
    bool sawIdentification = false;
    for (const auto &r : sim.requests())
        sawIdentification |= r.command == 90;
    EXPECT_TRUE(sawIdentification);

    window.btnConnectClick();
    EXPECT_FALSE(window.Connected());
    EXPECT_EQ(window.btnConnect()->text(), "Connect");
    EXPECT_FALSE(window.fDevice()->RS232()->Active());
    for (const char *name : {"btnReadECR", "btnDEL", "btnSaveECR", "btnLoadLogo", "btnDelLogo"})
        EXPECT_FALSE(window.button(name)->isEnabled()) << name;
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
}

TEST_F(WindowOnRegister, ReadsTheArticlesIntoTheGrid)
{
    sim.putArticle(simArticle(5, QStringLiteral("Šljivovica"), 145000));
    sim.putArticle(simArticle(9, QStringLiteral("Хлеб"), 6500));
    connectWindow();
    window.button("btnReadECR")->click();

    EXPECT_EQ(itemRequests(), QStringList({"F|1|", "L|24000|", "R|5|", "R|6|", "R|7|", "R|8|", "R|9|"}));
    ASSERT_EQ(window.fdmt_Articles()->count(), 2);
    TArticleModel *model = window.articleModel();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, int(TArticleField::Name)).data().toString(), "Šljivovica");
    EXPECT_EQ(model->index(0, int(TArticleField::Price)).data().toString(), "1450.00");
    EXPECT_EQ(model->index(1, int(TArticleField::Name)).data().toString(), "Хлеб");
    EXPECT_EQ(window.gProgress()->MaxValue(), 5);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    // Idle again, with rows.
    for (const char *name : {"btnSaveECR", "btnSaveToFile", "btnClear", "btnReadECR", "btnImport"})
        EXPECT_TRUE(window.button(name)->isEnabled()) << name;
    EXPECT_FALSE(window.button("btnStop")->isEnabled());
    EXPECT_FALSE(window.Working());
}

TEST_F(WindowOnRegister, StopDuringAReadKeepsTheRowsReadAndNothingElseCanStart)
{
    for (int plu = 1; plu <= 30; ++plu)
        sim.putArticle(simArticle(plu, QStringLiteral("A%1").arg(plu), 100));
    connectWindow();
    QStringList enabledWhileReading;
    bool stopEnabled = false;
    QTimer::singleShot(0, &window, [&] {
        for (const char *name : {"btnImport", "btnImportNew", "btnSaveToFile", "btnSaveECR", "btnReadECR", "btnDEL",
                                 "btnClear", "btnLoadLogo", "btnDelLogo"})
            if (window.button(name)->isEnabled())
                enabledWhileReading << name;
        // Even a direct call does not start a second register operation.
        window.btnDELClick();
        window.btnReadECRClick();
        stopEnabled = window.button("btnStop")->isEnabled();
        window.button("btnStop")->click();
    });
    window.button("btnReadECR")->click();

    EXPECT_TRUE(enabledWhileReading.isEmpty()) << enabledWhileReading.join(' ').toStdString();
    EXPECT_TRUE(stopEnabled);
    EXPECT_EQ(window.fdmt_Articles()->count(), 1); // the loop ends after the PLU in progress
    EXPECT_EQ(itemRequests(), QStringList({"F|1|", "L|24000|", "R|1|"}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    EXPECT_FALSE(window.Stop_read());
    EXPECT_FALSE(window.button("btnStop")->isEnabled());
    EXPECT_TRUE(window.button("btnDEL")->isEnabled());
}

TEST_F(WindowOnRegister, DisconnectDuringAReadWaitsForTheReadToEnd)
{
    for (int plu = 1; plu <= 30; ++plu)
        sim.putArticle(simArticle(plu, QStringLiteral("A%1").arg(plu), 100));
    connectWindow();
    QTimer::singleShot(0, &window, [&] { window.btnConnect()->click(); });
    window.button("btnReadECR")->click();
    EXPECT_FALSE(window.Connected());
    EXPECT_EQ(window.fdmt_Articles()->count(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
}

TEST_F(WindowOnRegister, ClosingDuringAReadStopsItAndClosesAfterwards)
{
    for (int plu = 1; plu <= 30; ++plu)
        sim.putArticle(simArticle(plu, QStringLiteral("A%1").arg(plu), 100));
    connectWindow();
    bool closedAtOnce = true;
    QTimer::singleShot(0, &window, [&] { closedAtOnce = window.close(); });
    window.button("btnReadECR")->click();
    EXPECT_FALSE(closedAtOnce); // the read was still running inside its handler
    EXPECT_EQ(window.fdmt_Articles()->count(), 1);
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.fDevice()->RS232()->Active()); // the port is closed with the window
}

TEST_F(WindowOnRegister, SavesTheTableInOrder)
{
    connectWindow();
    TArticle a;
    a.setFieldText(TArticleField::PLU, "7");
    a.setFieldText(TArticleField::Name, "Hleb");
    a.setFieldText(TArticleField::Price, "12.5");
    TArticle b = a;
    b.setFieldText(TArticleField::PLU, "8");
    b.setFieldText(TArticleField::Name, "Čaj");
    window.fdmt_Articles()->append(a);
    window.fdmt_Articles()->append(b);
    window.button("btnSaveECR")->click();

    EXPECT_EQ(dialogs.shown, QStringList({"info: Data saved to the device."}));
    const auto stored = sim.articles();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].plu, 7);
    EXPECT_EQ(stored[0].price, 1250);
    EXPECT_EQ(stored[1].nameText(), "Čaj");
    EXPECT_EQ(window.fdmt_Articles()->count(), 2); // writing leaves the table as it is
}

TEST_F(WindowOnRegister, DeleteAsksAndNoChangesNothing)
{
    sim.putArticle(simArticle(1, QStringLiteral("X"), 100));
    connectWindow();
    window.fdmt_Articles()->append(TArticle());

    dialogs.answer = false;
    window.button("btnDEL")->click();
    EXPECT_EQ(dialogs.shown, QStringList({"question: Delete items, are you sure?"}));
    EXPECT_TRUE(itemRequests().isEmpty());
    EXPECT_EQ(sim.articles().size(), 1);
    EXPECT_EQ(window.fdmt_Articles()->count(), 1);
    for (const char *name : {"btnDEL", "btnSaveECR", "btnReadECR", "btnImport", "btnClear"})
        EXPECT_TRUE(window.button(name)->isEnabled()) << name;

    dialogs.shown.clear();
    dialogs.answer = true;
    window.button("btnDEL")->click();
    EXPECT_EQ(dialogs.shown, QStringList({"question: Delete items, are you sure?", "info: Items deleted."}));
    EXPECT_EQ(itemRequests(), QStringList({"D|A||"}));
    EXPECT_TRUE(sim.articles().isEmpty());
    EXPECT_EQ(window.fdmt_Articles()->count(), 0);
    EXPECT_FALSE(window.button("btnClear")->isEnabled());
}

TEST_F(WindowOnRegister, RegisterRefusalIsShownOnce)
{
    connectWindow();
    TArticle a;
    a.setFieldText(TArticleField::PLU, "7");
    window.fdmt_Articles()->append(a);
    sim.addFault("cmd=107,sub=P,code=-112202");
    window.button("btnSaveECR")->click();
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join('\n').toStdString();
    EXPECT_TRUE(dialogs.shown[0].startsWith("alert: "));
    EXPECT_FALSE(window.Working());
}

TEST(PortList, AVirtualRegisterStartedLaterIsListedWhenTheListOpensAndGoneWhenItEnds)
{
    ApplicationFirst app;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qnsim::QnSim sim;
    ASSERT_TRUE(sim.start());
    sim.setLogSink([](const QString &) {});
    const QString link = dir.filePath("register");
    RecordingDialogs dialogs;
    TfmMain window;
    window.setDialogs(&dialogs);
    window.setVirtualRegisterLink(link);
    window.show();
    QComboBox *ports = window.cbx_ComPorts();
    auto listed = [&] {
        for (int i = 0; i < ports->count(); ++i)
            if (TComPortsUsage::deviceForEntry(ports->itemText(i)) == link)
                return true;
        return false;
    };
    EXPECT_FALSE(listed());

    ASSERT_TRUE(QFile::link(sim.slavePath(), link));
    ports->showPopup();
    ports->hidePopup();
    EXPECT_TRUE(listed());
    EXPECT_EQ(ports->currentIndex(), 0);
    EXPECT_EQ(window.selectedDevice(), link);

    QFile::remove(link);
    ports->showPopup();
    ports->hidePopup();
    EXPECT_FALSE(listed());
    EXPECT_FALSE(TComPortsUsage::virtualPorts().contains(link));
}

TEST(PortList, TheSecondEntryIsSelectedAtStart)
{
    ApplicationFirst app;
    const int own = int(TComPortsUsage::discover().size()); // serial ports of this machine
    const QStringList added = {"/tmp/qn-test-port-a", "/tmp/qn-test-port-b", "/tmp/qn-test-port-c"};
    for (int k = 0; k <= added.size(); ++k) {
        const int listed = own + k;
        if (listed > 3)
            break;
        SCOPED_TRACE(listed);
        for (int i = 0; i < k; ++i)
            TComPortsUsage::addVirtualPort(added[i]);
        RecordingDialogs dialogs;
        TfmMain window;
        window.setDialogs(&dialogs);
        window.setVirtualRegisterLink(QString());
        window.show();
        EXPECT_EQ(window.cbx_ComPorts()->count(), listed);
        // Index 1, the second entry; with a single entry nothing is selected.
        const int expected = listed >= 2 ? 1 : -1;
        EXPECT_EQ(window.cbx_ComPorts()->currentIndex(), expected);
        EXPECT_EQ(window.lblDevice()->text().isEmpty(), expected < 0);
        for (int i = 0; i < k; ++i)
            TComPortsUsage::removeVirtualPort(added[i]);
    }
}

// --- Connect failures (no register needed) -------------------------------------

class ConnectFailure : public ShownWindow {
protected:
    void SetUp() override
    {
        ShownWindow::SetUp();
        window.cbx_ComPorts()->clear();
    }
};

TEST_F(ConnectFailure, EmptyPortListShowsTheConversionError)
{
    window.btnConnectClick();
    EXPECT_FALSE(window.Connected());
    EXPECT_EQ(window.btnConnect()->text(), "Connect");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0], "info: '' is not a valid integer value");
    EXPECT_TRUE(window.btnConnect()->isEnabled());
}

TEST_F(ConnectFailure, PortNumberFromTheFifthCharacterAndThePlainReason)
{
    struct Case {
        const char *entry;
        int port;
    };
    for (const Case &c : {Case{"COM 012", 12}, Case{"COM 250", 250}, Case{"COM 7", 7}}) {
        SCOPED_TRACE(c.entry);
        dialogs.shown.clear();
        window.cbx_ComPorts()->clear();
        window.cbx_ComPorts()->addItem(QLatin1String(c.entry));
        window.btnConnectClick();
        EXPECT_EQ(window.fDevice()->RS232()->port(), c.port);
        if (window.Connected()) { // a real port of this machine answered
            window.btnConnectClick();
            continue;
        }
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].startsWith("info: ")) << dialogs.shown[0].toStdString();
        // The container's message, then the reason in plain words.
        EXPECT_TRUE(dialogs.shown[0].contains("\n\n")) << dialogs.shown[0].toStdString();
    }
}

} // namespace
