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

// The price is in hundredths: 145000 is shown as "1450.00" in the grid.
qnsim::TSimArticle simArticle(int plu, const QString &name, qint64 price)
{
    qnsim::TSimArticle a;
    a.plu = plu;
    a.setNameText(name);
    a.price = price;
    return a;
}

// The fixture starts a simulated register for each test and points the window's virtual register
// link at the simulator's slave device before showing the window.
class WindowOnRegister : public ::testing::Test {
protected:
    // app is declared before sim, link, dialogs and window. It is therefore constructed before
    // them and destroyed after them.
    ApplicationFirst app;
    void SetUp() override
    {
        ensureApplication();
        QString why;
        // If the simulator cannot start, the test stops here and the reason it gave is printed.
        ASSERT_TRUE(sim.start(&why)) << why.toStdString();
        // An empty sink throws away the simulator's log lines.
        sim.setLogSink([](const QString &) {});
        link = sim.slavePath();
        window.setDialogs(&dialogs);
        window.setVirtualRegisterLink(link);
        window.show();
    }
    // The link is taken out of the process-wide virtual port list, so later tests do not find it
    // in their port lists.
    void TearDown() override { TComPortsUsage::removeVirtualPort(link); }

    void connectWindow()
    {
        window.btnConnectClick();
        // When the connect fails, the dialogs the window showed explain why.
        ASSERT_TRUE(window.Connected()) << dialogs.shown.join('\n').toStdString();
    }

    // The data of every article command as sent, TAB shown as "|".
    QStringList itemRequests() const
    {
        QStringList out;
        // Only requests with command 107 are kept. Their data is read as Latin-1 and each TAB
        // becomes "|", so "R", TAB, "5", TAB is returned as "R|5|".
        for (const auto &r : sim.requests())
            if (r.command == 107)
                out << QString::fromLatin1(r.data).replace(u'\t', u'|');
        return out;
    }

    qnsim::QnSim sim;
    QString link;
    RecordingDialogs dialogs;
    // window is declared last, so it is destroyed first, before the dialogs object and the
    // simulator it uses.
    TfmMain window;
};

TEST_F(WindowOnRegister, VirtualRegisterIsListedFirstAndSelected)
{
    QComboBox *ports = window.cbx_ComPorts();
    ASSERT_GE(ports->count(), 1);
    EXPECT_EQ(ports->currentIndex(), 0);
    // The virtual register's entry text starts with "COM " like a real port, while
    // selectedDevice() returns its device path.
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
    // Once connected, the register and logo buttons become usable. Stop stays disabled because
    // nothing is running yet.
    for (const char *name : {"btnReadECR", "btnDEL", "btnLoadLogo", "btnDelLogo"})
        EXPECT_TRUE(window.button(name)->isEnabled()) << name;
    EXPECT_FALSE(window.button("btnStop")->isEnabled());
    // The identification was read after opening.
    bool sawIdentification = false;
    for (const auto &r : sim.requests())
        sawIdentification |= r.command == 90;
    EXPECT_TRUE(sawIdentification);

    // A second call to the handler disconnects.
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

    // Trace: articles exist only at PLUs 5 and 9, yet one R request is sent for each number from 5
    // to 9, including 6 to 8. Five R requests matches the gauge maximum of 5 checked below.
    EXPECT_EQ(itemRequests(), QStringList({"F|1|", "L|24000|", "R|5|", "R|6|", "R|7|", "R|8|", "R|9|"}));
    ASSERT_EQ(window.fdmt_Articles()->count(), 2);
    TArticleModel *model = window.articleModel();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, int(TArticleField::Name)).data().toString(), "Šljivovica");
    // The stored 145000 is shown with two decimals as "1450.00".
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
    // Thirty articles keep the read busy long enough for the timer below to fire in the middle of
    // it.
    for (int plu = 1; plu <= 30; ++plu)
        sim.putArticle(simArticle(plu, QStringLiteral("A%1").arg(plu), 100));
    connectWindow();
    QStringList enabledWhileReading;
    bool stopEnabled = false;
    // A zero-delay timer fires only when the event loop runs. click() does not return until the
    // read has ended, so this lambda runs inside the read while the read is processing events.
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
    // After Stop, no request is sent past R|1|.
    EXPECT_EQ(itemRequests(), QStringList({"F|1|", "L|24000|", "R|1|"}));
    EXPECT_EQ(dialogs.shown, QStringList("info: Reading stopped: 1 row was read."));
    // The stop flag is cleared again once the read has ended.
    EXPECT_FALSE(window.Stop_read());
    EXPECT_FALSE(window.button("btnStop")->isEnabled());
    EXPECT_TRUE(window.button("btnDEL")->isEnabled());
}

TEST_F(WindowOnRegister, DisconnectDuringAReadWaitsForTheReadToEnd)
{
    for (int plu = 1; plu <= 30; ++plu)
        sim.putArticle(simArticle(plu, QStringLiteral("A%1").arg(plu), 100));
    connectWindow();
    // While connected, the button is the Disconnect button. Clicking it in the middle of a read
    // ends the read after one row, and the port is closed only after that.
    QTimer::singleShot(0, &window, [&] { window.btnConnect()->click(); });
    window.button("btnReadECR")->click();
    EXPECT_FALSE(window.Connected());
    EXPECT_EQ(window.fdmt_Articles()->count(), 1);
    EXPECT_EQ(dialogs.shown, QStringList("info: Reading stopped: 1 row was read."));
}

TEST_F(WindowOnRegister, DisconnectDuringASaveSaysHowManyRowsWereWritten)
{
    connectWindow();
    for (int plu = 1; plu <= 30; ++plu) {
        TArticle a;
        a.PLU = plu;
        a.Name = QStringLiteral("A%1").arg(plu);
        window.fdmt_Articles()->append(a);
    }
    // The same disconnect in the middle of a save: the simulator holds one article, and the
    // message counts 1 of 30.
    QTimer::singleShot(0, &window, [&] { window.btnConnect()->click(); });
    window.button("btnSaveECR")->click();
    EXPECT_FALSE(window.Connected());
    EXPECT_EQ(sim.articles().size(), 1);
    EXPECT_EQ(dialogs.shown, QStringList("info: Writing stopped: 1 of 30 rows were written."));
}

TEST_F(WindowOnRegister, ConnectShowsWhichRegisterAnsweredAndHoldsThePortAndSpeed)
{
    connectWindow();
    const qnsim::TSimIdentity id = qnsim::TSimIdentity::defaults();
    const QString label = window.lblDevice()->text();
    EXPECT_TRUE(label.startsWith(link)) << label.toStdString();
    // The label must show fields 0, 6 and 7 of the simulator's default identity after the device
    // path.
    for (const QByteArray &part : {id.longFields.value(0), id.longFields.value(6), id.longFields.value(7)})
        EXPECT_TRUE(label.contains(QString::fromLatin1(part)))
            << label.toStdString() << " lacks " << part.toStdString();
    // What is shown stays what is connected.
    EXPECT_FALSE(window.cbx_ComPorts()->isEnabled());
    EXPECT_FALSE(window.cbx_PCportSpeed()->isEnabled());
    window.btnConnectClick();
    EXPECT_FALSE(window.lblDevice()->text().contains(QString::fromLatin1(id.longFields.value(6))));
    EXPECT_TRUE(window.cbx_ComPorts()->isEnabled());
    EXPECT_TRUE(window.cbx_PCportSpeed()->isEnabled());
}

TEST_F(WindowOnRegister, RefusedSaveOrDeleteIsAlwaysSaidNamingTheRow)
{
    connectWindow();
    for (int plu = 11; plu <= 15; ++plu) {
        TArticle a;
        a.PLU = plu;
        a.Name = QStringLiteral("A%1").arg(plu);
        window.fdmt_Articles()->append(a);
    }
    struct Case {
        int code;
        const char *shown;
    } const cases[] = {
        {-111003, "alert: PLU 13 (row 3) was refused: Registration mode error: Cannot do operation. 2 of 5 rows were "
                  "written.\nAt the register: finish or cancel any open receipt and switch to programming mode, then "
                  "try again.\nError code: -111003"},
        // The two codes a read passes over in silence.
        {-106000, "alert: PLU 13 (row 3) was refused: Client database error: Firm does not exist. 2 of 5 rows were "
                  "written.\nError code: -106000"},
        {-111004, "alert: PLU 13 (row 3) was refused: Registration mode error: PLU code was not found. 2 of 5 rows "
                  "were written.\nError code: -111004"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Dialogs and faults are reset for each case, so one case's fault cannot affect the next.
        dialogs.shown.clear();
        sim.clearFaults();
        ASSERT_TRUE(sim.addFault(QStringLiteral("cmd=107,sub=P,skip=2,times=1,code=%1").arg(c.code)));
        window.button("btnSaveECR")->click();
        EXPECT_EQ(dialogs.shown, QStringList(QString::fromUtf8(c.shown)));
        EXPECT_FALSE(window.Working());
    }

    dialogs.shown.clear();
    sim.clearFaults();
    // A delete refused with -106000 is still reported as an alert, and the table keeps all 5 of
    // its rows.
    ASSERT_TRUE(sim.addFault(QStringLiteral("cmd=107,sub=D,code=-106000")));
    window.button("btnDEL")->click();
    EXPECT_EQ(dialogs.shown,
              QStringList({"question: Delete items, are you sure?",
                           "alert: The articles in the register were not deleted: Client database error: Firm does "
                           "not exist.\nError code: -106000"}));
    EXPECT_EQ(window.fdmt_Articles()->count(), 5);
}

TEST_F(WindowOnRegister, ReadThatFailsKeepsThePreviousTableOrSaysItIsPartial)
{
    for (int plu = 1; plu <= 6; ++plu)
        sim.putArticle(simArticle(plu, QStringLiteral("Reg%1").arg(plu), 100));
    connectWindow();
    // Short timeouts make a silent register turn into a timeout error quickly.
    window.fDevice()->RS232()->init_TimeoutValues(100, 0, 200, 100, 1000);
    window.fDevice()->RS232()->setExitByTimeValue(200);
    struct Case {
        const char *fault;
        int rows;          // in the table afterwards
        const char *first; // name in its first row
        const char *note;  // the message's last line
    } const cases[] = {
        {"cmd=107,sub=R,silent", 2, "Mine1", "No row was read; the table is unchanged."},
        {"cmd=107,sub=R,skip=4,silent", 4, "Reg1",
         "The read is partial: the table shows the 4 rows read before the "
         "failure."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Two rows of the table's own are put in before each case, so it is visible whether a
        // failed read kept the table or replaced it.
        window.fdmt_Articles()->clear();
        for (int i = 1; i <= 2; ++i) {
            TArticle a;
            a.PLU = 100 + i;
            a.Name = QStringLiteral("Mine%1").arg(i);
            window.fdmt_Articles()->append(a);
        }
        dialogs.shown.clear();
        sim.clearFaults();
        ASSERT_TRUE(sim.addFault(QString::fromLatin1(c.fault)));
        window.button("btnReadECR")->click();
        ASSERT_EQ(window.fdmt_Articles()->count(), c.rows);
        EXPECT_EQ(window.fdmt_Articles()->at(0).Name, QString::fromLatin1(c.first));
        ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join('\n').toStdString();
        EXPECT_TRUE(dialogs.shown[0].startsWith("alert: Timeout expired.\n")) << dialogs.shown[0].toStdString();
        EXPECT_TRUE(dialogs.shown[0].contains(QString::fromLatin1(c.note))) << dialogs.shown[0].toStdString();
    }
}

TEST_F(WindowOnRegister, ClosingDuringAReadStopsItAndClosesAfterwards)
{
    for (int plu = 1; plu <= 30; ++plu)
        sim.putArticle(simArticle(plu, QStringLiteral("A%1").arg(plu), 100));
    connectWindow();
    bool closedAtOnce = true;
    // close() is called while the read is still running inside the click. It returns false, and
    // the window only goes away after the read ends and events are processed again.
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
    // The text "12.5" is stored as the price 1250, in hundredths, as the check below shows.
    a.setFieldText(TArticleField::PLU, "7");
    a.setFieldText(TArticleField::Name, "Hleb");
    a.setFieldText(TArticleField::Price, "12.5");
    // b is a copy of a, so it keeps the price 12.5 and differs only in PLU and name.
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
    // One empty row lets the test show that answering No keeps the row and answering Yes empties
    // the table.
    window.fdmt_Articles()->append(TArticle());

    // The answer false makes the question be answered No.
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
    // A single D command is sent, not one command per row.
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
    // With the save refused, exactly one dialog must appear, and it must be an alert.
    sim.addFault("cmd=107,sub=P,code=-112202");
    window.button("btnSaveECR")->click();
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join('\n').toStdString();
    EXPECT_TRUE(dialogs.shown[0].startsWith("alert: "));
    EXPECT_FALSE(window.Working());
}

// The link is a path inside a temporary directory that does not exist at first, so the port list
// does not show it.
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

    // QFile::link makes a symbolic link. Opening the list's popup refreshes the entries, so the
    // new link is listed first and selected.
    ASSERT_TRUE(QFile::link(sim.slavePath(), link));
    ports->showPopup();
    ports->hidePopup();
    EXPECT_TRUE(listed());
    EXPECT_EQ(ports->currentIndex(), 0);
    EXPECT_EQ(window.selectedDevice(), link);

    // Once the link is removed, the next refresh drops the entry and also takes the link out of
    // the virtual port list.
    QFile::remove(link);
    ports->showPopup();
    ports->hidePopup();
    EXPECT_FALSE(listed());
    EXPECT_FALSE(TComPortsUsage::virtualPorts().contains(link));
}

TEST(PortList, TheSecondEntryOrTheOnlyOneIsSelectedAtStart)
{
    ApplicationFirst app;
    // Trace with no serial ports on the machine: k = 0 lists 0 entries and selects -1; k = 1 lists
    // 1 and selects 0; k = 2 and k = 3 select index 1. With two ports on the machine, only k = 0
    // and k = 1 are run.
    const int own = int(TComPortsUsage::discover().size()); // serial ports of this machine
    const QStringList added = {"/tmp/qn-test-port-a", "/tmp/qn-test-port-b", "/tmp/qn-test-port-c"};
    for (int k = 0; k <= added.size(); ++k) {
        const int listed = own + k;
        // Only up to three entries are checked, so the loop ends once the machine's ports plus the
        // added ones exceed three.
        if (listed > 3)
            break;
        SCOPED_TRACE(listed);
        for (int i = 0; i < k; ++i)
            TComPortsUsage::addVirtualPort(added[i]);
        RecordingDialogs dialogs;
        TfmMain window;
        window.setDialogs(&dialogs);
        // An empty link keeps the simulator out of the list, so only the machine's ports and the
        // added ones are counted.
        window.setVirtualRegisterLink(QString());
        window.show();
        EXPECT_EQ(window.cbx_ComPorts()->count(), listed);
        // Index 1, the second entry; a single entry is selected as it is.
        const int expected = listed >= 2 ? 1 : listed - 1;
        EXPECT_EQ(window.cbx_ComPorts()->currentIndex(), expected);
        // The device label is empty exactly when no entry is selected.
        EXPECT_EQ(window.lblDevice()->text().isEmpty(), expected < 0);
        // The added ports are removed again, so the next pass adds its own from a clean list.
        for (int i = 0; i < k; ++i)
            TComPortsUsage::removeVirtualPort(added[i]);
    }
}

TEST(PortList, EntriesCarryTheirDeviceAndConnectUsesItNotTheText)
{
    ApplicationFirst app;
    qnsim::QnSim sim;
    ASSERT_TRUE(sim.start());
    sim.setLogSink([](const QString &) {});
    RecordingDialogs dialogs;
    TfmMain window;
    window.setDialogs(&dialogs);
    window.setVirtualRegisterLink(sim.slavePath());
    window.show();
    QComboBox *ports = window.cbx_ComPorts();
    ASSERT_GE(ports->count(), 1);
    // Each entry's data under kPortDeviceRole must be the device that its text maps to.
    for (int i = 0; i < ports->count(); ++i)
        EXPECT_EQ(ports->itemData(i, TfmMain::kPortDeviceRole).toString(),
                  TComPortsUsage::deviceForEntry(ports->itemText(i)))
            << ports->itemText(i).toStdString();
    // An entry whose text holds no port number (a saved register, say).
    ports->setItemText(0, QStringLiteral("Register at the desk"));
    ports->setCurrentIndex(0);
    window.btnConnectClick();
    EXPECT_TRUE(window.Connected()) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(window.fDevice()->RS232()->deviceName(), sim.slavePath());
    window.btnConnectClick();
    // This removes the link that setVirtualRegisterLink put into the shared port list.
    TComPortsUsage::removeVirtualPort(sim.slavePath());
}

// Two virtual registers in the port list: one that does not answer, one that does.
TEST(ConnectOnTwoRegisters, FailedConnectClosesThePortAndTheNextConnectUsesThePortShown)
{
    ApplicationFirst app;
    qnsim::QnSim silent;
    qnsim::QnSim good;
    ASSERT_TRUE(silent.start());
    ASSERT_TRUE(good.start());
    silent.setLogSink([](const QString &) {});
    good.setLogSink([](const QString &) {});
    // The "silent" fault makes this simulator never answer. The two registers hold different
    // names, so the later read shows which one was reached.
    ASSERT_TRUE(silent.addFault(QStringLiteral("silent")));
    silent.putArticle(simArticle(1, QStringLiteral("Wrong register"), 100));
    good.putArticle(simArticle(1, QStringLiteral("Right register"), 100));
    TComPortsUsage::addVirtualPort(silent.slavePath());
    TComPortsUsage::addVirtualPort(good.slavePath());

    RecordingDialogs dialogs;
    TfmMain window;
    window.setDialogs(&dialogs);
    window.setVirtualRegisterLink(QString());
    window.show();
    window.fDevice()->RS232()->init_TimeoutValues(100, 0, 200, 100, 1000);
    window.fDevice()->RS232()->setExitByTimeValue(200);
    QComboBox *ports = window.cbx_ComPorts();
    // Entries are found by their device data rather than their text.
    auto select = [&](const QString &device) {
        const int i = ports->findData(device, TfmMain::kPortDeviceRole);
        ASSERT_GE(i, 0) << device.toStdString();
        ports->setCurrentIndex(i);
    };

    select(silent.slavePath());
    // A speed other than the default is set so that the failure message is seen to name the speed
    // in use.
    window.cbx_PCportSpeed()->setCurrentText(QStringLiteral("9600"));
    const QString silentEntry = ports->currentText();
    window.btnConnectClick();
    EXPECT_FALSE(window.Connected());
    EXPECT_FALSE(window.fDevice()->RS232()->Active()) << "a failed Connect closes the port";
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The message names the entry text, the device path and the speed, followed by the timeout
    // error and then the open error.
    EXPECT_EQ(dialogs.shown[0], QStringLiteral("info: The register did not answer on %1 (%2) at 9600 baud.\n"
                                               "Timeout expired. (error -6)\nOpen error (error -3)")
                                    .arg(silentEntry, silent.slavePath()));

    dialogs.shown.clear();
    select(good.slavePath());
    // Connect uses the port and speed shown at that moment, not those from the failed attempt.
    window.cbx_PCportSpeed()->setCurrentText(QStringLiteral("115200"));
    window.btnConnectClick();
    ASSERT_TRUE(window.Connected()) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(window.fDevice()->RS232()->deviceName(), good.slavePath());
    EXPECT_EQ(window.fDevice()->RS232()->baudRate(), 115200);
    window.button("btnReadECR")->click();
    ASSERT_EQ(window.fdmt_Articles()->count(), 1);
    // The name proves the read came from the register that answers.
    EXPECT_EQ(window.fdmt_Articles()->at(0).Name, "Right register");
    window.btnConnectClick();
    TComPortsUsage::removeVirtualPort(silent.slavePath());
    TComPortsUsage::removeVirtualPort(good.slavePath());
}

// --- Connect refusals and failures (no register needed) -----------------------

class ConnectFailure : public ShownWindow {
protected:
    // The standard window is shown first, then its port list is emptied so each test can add only
    // the entries it needs.
    void SetUp() override
    {
        ShownWindow::SetUp();
        window.cbx_ComPorts()->clear();
    }
};

TEST_F(ConnectFailure, WithoutAPortConnectRefusesPlainly)
{
    struct Case {
        int entries;
        const char *shown;
    } const cases[] = {
        {0, "info: No serial port was found. Plug in the register's cable or adapter (or start the virtual "
            "register), then open the port list again."},
        {2, "info: Select the register's port in the list first."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        dialogs.shown.clear();
        window.cbx_ComPorts()->clear();
        // The entries point at devices that do not exist, and index -1 leaves nothing selected.
        // With no entries the message says no port was found; with two it asks the user to choose
        // one.
        for (int i = 0; i < c.entries; ++i)
            window.cbx_ComPorts()->addItem(QStringLiteral("COM %1").arg(i + 1),
                                           QStringLiteral("/dev/qn-none-%1").arg(i));
        window.cbx_ComPorts()->setCurrentIndex(-1);
        window.btnConnectClick();
        EXPECT_FALSE(window.Connected());
        EXPECT_EQ(window.btnConnect()->text(), "Connect");
        EXPECT_EQ(dialogs.shown, QStringList(QString::fromLatin1(c.shown)));
        EXPECT_TRUE(window.btnConnect()->isEnabled());
    }
}

TEST_F(ConnectFailure, APortThatCannotBeOpenedIsNamedWithThePlainReason)
{
    // The entry's device path does not exist. The message names the entry, the path and the
    // default speed 115200, and explains that the device does not exist.
    window.cbx_ComPorts()->addItem(QStringLiteral("COM 250"), QStringLiteral("/dev/qn-no-such-port"));
    window.cbx_ComPorts()->setCurrentIndex(0);
    window.btnConnectClick();
    EXPECT_FALSE(window.Connected());
    EXPECT_FALSE(window.fDevice()->RS232()->Active());
    ASSERT_EQ(dialogs.shown.size(), 1);
    const QString &shown = dialogs.shown[0];
    EXPECT_TRUE(shown.startsWith("info: COM 250 (/dev/qn-no-such-port) could not be opened at 115200 baud.\n"
                                 "General error / Unknown error. (error -1)\n\n"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("does not exist")) << shown.toStdString();
}

} // namespace
