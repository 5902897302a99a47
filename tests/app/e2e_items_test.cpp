// The article operations through the real device component against the
// virtual register on a pseudo-terminal.
#include "ArticleTestSupport.h"
#include "app/TArticleOperations.h"
#include "app/TFiscalDeviceLink.h"
#include "fd/TDeviceDependent.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "misc/TFDMisc.h"
#include "qnsim/QnSim.h"
#include "support/CoreApplication.h"
#include "transport/TRS232Connector.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using F = TArticleField;

namespace {

using qntest::ensureCoreApplication;

qnsim::TSimArticle simArticle(int plu, const QString &name)
{
    qnsim::TSimArticle a;
    a.plu = plu;
    a.setNameText(name);
    return a;
}

// Fixture that drives the operations through a real TFiscalDevice whose RS-232 port is pointed at
// the simulator's pseudo-terminal slave, so every request crosses the same path a real register
// would see. Each test gets a fresh simulator and an empty table.
class ItemsOnTheLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        QString why;
        // The simulator must be running before its slave path exists, so it starts first; a
        // failure ends the test with the reason it wrote into why.
        ASSERT_TRUE(sim.start(&why)) << why.toStdString();
        // Simulator log lines are dropped so the test output holds only assertion messages.
        sim.setLogSink([](const QString &) {});
        fdsetup::applyDesignSettings(device, &errors, &misc);
        // The timeouts are set before the port path and the open.
        device.RS232()->init_TimeoutValues(200, 0, 200, 200, 1000);
        device.RS232()->setPortPath(sim.slavePath());
        // Any exception from opening is swallowed on purpose: the assertion on Active() below
        // decides, and its message comes from the error container the open reports into.
        try {
            device.RS232()->openConnection();
        } catch (...) {
        }
        ASSERT_TRUE(device.RS232()->Active()) << errors.LastErrorMessage().toStdString();
        // The operations reach the device through the link, not the device itself, and report
        // through the fixture's errors, dialogs and pump.
        ops.setDevice(&link);
        ops.setErrContainer(&errors);
        ops.setDialogs(&dialogs);
        ops.setMessagePump(&pump);
    }

    // The data of every command-107 request the register received (ASCII here).
    QStringList items107() const
    {
        // Keeps only command-107 requests; Latin-1 maps each byte to one character, so non-ASCII
        // bytes show up as single characters rather than being decoded.
        QStringList out;
        for (const auto &r : sim.requests())
            if (r.command == 107)
                out << QString::fromLatin1(r.data);
        return out;
    }

    // device and table are declared before link and ops, which are built with their addresses.
    qnsim::QnSim sim;
    TErrContainer errors;
    TFDMisc misc;
    TFiscalDevice device;
    TFiscalDeviceLink link{&device};
    TArticleTable table;
    RecordingDialogs dialogs;
    CallbackPump pump;
    TArticleOperations ops{&table};
};

} // namespace

TEST_F(ItemsOnTheLine, ReadsARegisterWithGaps)
{
    // Every field is set, so the read must map each answer field back. The simulator keeps price
    // and turnover in hundredths and quantities in thousandths, while the table keeps four
    // decimals: 12345 becomes 1234500, 99 becomes 9900, 1500 becomes 15000 and 250000 becomes
    // 2500000.
    qnsim::TSimArticle a = simArticle(5, QStringLiteral("Šabac Đak čćž"));
    a.vat = "\x80"; // Ђ
    a.stock = 12;
    a.priceType = 1;
    a.price = 12345;     // 123.45
    a.turnover = 99;     // 0.99
    a.soldQty = 1500;    // 1.5
    a.stockQty = 250000; // 250
    a.singleSale = true;
    // Slots 0 and 3 are filled and 1 and 2 left empty, so the read must keep barcode positions
    // across empty slots.
    a.barcode[0] = "8600000000017";
    a.barcode[3] = "4";
    sim.putArticle(a);
    // The second article at PLU 9 leaves PLUs 6 to 8 unprogrammed; these are the gaps.
    sim.putArticle(simArticle(9, QStringLiteral("Млеко")));

    const TOperationResult r = ops.readItemsFromEcr();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join("\n").toStdString();
    // After F and L the read sends R for every PLU from 5 to 9, gaps included, and nothing past
    // the last programmed PLU.
    EXPECT_EQ(items107(), QStringList({"F\t1\t", "L\t24000\t", "R\t5\t", "R\t6\t", "R\t7\t", "R\t8\t", "R\t9\t"}));
    ASSERT_EQ(table.count(), 2);
    const TArticle &row = table.at(0);
    EXPECT_EQ(row.PLU, 5);
    EXPECT_EQ(row.VAT, "Ђ");
    EXPECT_EQ(row.Name, "Šabac Đak čćž");
    EXPECT_EQ(row.Stock, 12);
    EXPECT_EQ(row.PriceType, 1);
    EXPECT_EQ(row.Price, 1234500);
    EXPECT_EQ(row.Turnover, 9900);
    EXPECT_EQ(row.SoldQty, 15000);
    EXPECT_EQ(row.StockQty, 2500000);
    EXPECT_TRUE(row.SingleSale);
    EXPECT_EQ(row.Barcode[0], "8600000000017");
    EXPECT_EQ(row.Barcode[3], "4");
    EXPECT_EQ(table.at(1).Name, "Млеко");
}

TEST_F(ItemsOnTheLine, EmptyRegister)
{
    // A leftover row must disappear: a read replaces the table even when the register holds no
    // articles, and then only one R, for PLU 1, is sent.
    table.append(TArticle());
    EXPECT_TRUE(ops.readItemsFromEcr().ok());
    EXPECT_EQ(table.count(), 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(items107(), QStringList({"F\t1\t", "R\t1\t"}));
}

TEST_F(ItemsOnTheLine, StopAndRegisterErrorEndTheRead)
{
    for (int plu = 1; plu <= 20; ++plu)
        sim.putArticle(simArticle(plu, QStringLiteral("x%1").arg(plu)));
    // The pump runs once per PLU, so a stop asked on its fourth call leaves four rows, the PLU in
    // progress being finished.
    pump.onPump = [&] {
        if (pump.calls == 4)
            ops.requestStop();
    };
    EXPECT_EQ(ops.readItemsFromEcr().outcome, TOperationResult::Stopped);
    EXPECT_EQ(table.count(), 4);
    EXPECT_EQ(dialogs.shown, QStringList("info: Reading stopped: 4 rows were read."));

    dialogs.shown.clear();
    pump.onPump = nullptr;
    // One R request fails after six have passed, so six rows are read before the failure and are
    // kept.
    ASSERT_TRUE(sim.addFault(QStringLiteral("cmd=107,sub=R,skip=6,times=1,code=-100002")));
    const TOperationResult r = ops.readItemsFromEcr();
    EXPECT_EQ(r.outcome, TOperationResult::Failed);
    EXPECT_EQ(r.errorCode, -100002);
    EXPECT_EQ(table.count(), 6) << "the rows before the error stay";
    EXPECT_EQ(dialogs.shown, QStringList("alert: " + errors.get_ErrorMessageByCode(-100002) +
                                         "\nThe read is partial: the table shows the 6 rows read before the failure."));
}

TEST_F(ItemsOnTheLine, WritesExactTextsAndSerbianNamesAsRegisterBytes)
{
    TArticle hleb;
    hleb.PLU = 7;
    hleb.Price = 125000;
    hleb.Name = QStringLiteral("Hleb");
    table.append(hleb);
    TArticle sabac;
    sabac.PLU = 8;
    sabac.VAT = QStringLiteral("Е");
    sabac.Price = 10150;
    sabac.StockQty = 30000;
    sabac.SingleSale = true;
    sabac.Barcode[1] = QStringLiteral("12");
    sabac.Name = QStringLiteral("Šabac Ђак");
    table.append(sabac);

    const TOperationResult r = ops.saveItemsToEcr();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(dialogs.shown, QStringList("info: Data saved to the device."));
    QList<QByteArray> wire;
    for (const auto &req : sim.requests())
        if (req.command == 107)
            wire << req.data;
    ASSERT_EQ(wire.size(), 2);
    EXPECT_EQ(wire[0], QByteArray("P\t7\t\xC0\t1\t0\t12.50\t\t0.000\t0\t\t\t\t\tHleb\t"));
    // The second row's VAT letter and Serbian name go out as register code-page bytes; the first
    // row's unset VAT still goes out as a byte, the table's default.
    EXPECT_EQ(wire[1], QByteArray("P\t8\t\xC5\t1\t0\t1.02\t\t3.000\t1\t\t12\t\t\t\xDE\x61\x62\x61\x63 \x80\xE0\xEA\t"));
    // The simulator keeps the name bytes exactly as received.
    const auto stored = sim.article(8);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name, QByteArray("\xDE\x61\x62\x61\x63 \x80\xE0\xEA"));

    // What was written reads back unchanged.
    TArticleTable back;
    // A second operations object with a fresh table and no dialogs reads back over the same link.
    TArticleOperations reader(&back);
    reader.setDevice(&link);
    reader.setErrContainer(&errors);
    ASSERT_TRUE(reader.readItemsFromEcr().ok());
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.at(1).Name, sabac.Name);
    EXPECT_EQ(back.at(1).VAT, sabac.VAT);
    // Only two decimals reached the register, so the 10150 written as "1.02" reads back as 10200.
    EXPECT_EQ(back.at(1).Price, 10200);
}

TEST_F(ItemsOnTheLine, DeletesAllArticles)
{
    sim.putArticle(simArticle(3, QStringLiteral("a")));
    table.append(TArticle());
    EXPECT_TRUE(ops.deleteItemsInEcr().ok());
    EXPECT_TRUE(sim.articles().isEmpty());
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(items107(), QStringList("D\tA\t\t"));
    // last() is used because the confirmation question is shown before this message.
    EXPECT_EQ(dialogs.shown.last(), "info: Items deleted.");
}
