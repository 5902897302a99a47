// Reading, writing and deleting articles against a scripted register.
#include "ArticleTestSupport.h"
#include "app/TArticleOperations.h"
#include "misc/CodePages.h"

#include <gtest/gtest.h>

using F = TArticleField;

namespace {

// An answer of "R" after the result code, fields 1 to 14. The name is given
// as the register's bytes; the device hands them over read as Windows-1251.
QString itemAnswer(int plu, const QByteArray &nameBytes,
                   const QString &middle = QStringLiteral("А\t2\t1\t12.50\t100.5\t3.000\t7.250\t1\t860\t\t\t9\t"))
{
    // The default middle fills fields 2 to 13: VAT, stock 2, price type 1, price 12.50, turnover
    // 100.5, sold quantity 3.000, stock quantity 7.250, single sale 1, then four barcode slots
    // with 860 first, two empty and 9 last.
    return QString::number(plu) + u'\t' + middle + qn::cp::decode(nameBytes, 1251) + u'\t';
}

// Shared fixture for the read, save and delete tests. ScriptedRegister answers R requests from
// articles keyed by PLU, records every request in sent, and fails the request whose index in that
// order is a key of failAt with the code stored there.
struct Harness : ::testing::Test {
    TErrContainer errors;
    ScriptedRegister device{errors};
    TArticleTable table;
    RecordingDialogs dialogs;
    RecordingProgress progress;
    CallbackPump pump;
    TArticleOperations ops{&table};
    // Every value busyChanged emits, in order.
    QList<bool> busy;

    Harness()
    {
        ops.setDevice(&device);
        ops.setErrContainer(&errors);
        ops.setDialogs(&dialogs);
        ops.setProgress(&progress);
        ops.setMessagePump(&pump);
        QObject::connect(&ops, &TArticleOperations::busyChanged, [this](bool b) { busy << b; });
    }
    void TearDown() override
    {
        // Looped tests clear busy before each run, so this checks the last run; each way out,
        // failure and stop included, must emit busy once and then idle.
        EXPECT_EQ(busy, QList<bool>({true, false})) << "busy once, idle again on every way out";
        EXPECT_FALSE(ops.Working());
    }
    void addRow(int plu, const QString &name)
    {
        TArticle a;
        a.PLU = plu;
        a.Name = name;
        table.append(a);
    }
};

} // namespace

using ReadItems = Harness;

TEST_F(ReadItems, ReadsOnlyTheProgrammedRangeAndSkipsGaps)
{
    // Only PLUs 5 and 9 are programmed.
    device.articles[5] = itemAnswer(5, "\xDE\x61\x62\x61\x63"); // Šabac
    // PLU 9 has an empty turnover field and single sale 0, for the empty and false cases.
    device.articles[9] = itemAnswer(9, "\xC1\xE5\xEE", QStringLiteral("Е\t99\t0\t0.01\t\t0\t0\t0\t\t\t\t\t"));
    const TOperationResult r = ops.readItemsFromEcr();

    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.rows, 2);
    // The scan starts at 5 and stops at 9; the unprogrammed 6 to 8 are asked for and skipped
    // without any dialog.
    EXPECT_EQ(device.sent, QStringList({"F\t1\t", "L\t24000\t", "R\t5\t", "R\t6\t", "R\t7\t", "R\t8\t", "R\t9\t"}));
    ASSERT_EQ(table.count(), 2);
    const TArticle &a = table.at(0);
    EXPECT_EQ(a.PLU, 5);
    EXPECT_EQ(a.VAT, "А");
    EXPECT_EQ(a.Stock, 2);
    EXPECT_EQ(a.PriceType, 1);
    // The answer's 12.50 becomes 125000, 100.5 becomes 1005000, 3.000 becomes 30000 and 7.250
    // becomes 72500: four decimals in the table.
    EXPECT_EQ(a.Price, 125000);
    EXPECT_EQ(a.Turnover, 1005000);
    EXPECT_EQ(a.SoldQty, 30000) << "field 7 is the sold quantity";
    EXPECT_EQ(a.StockQty, 72500) << "field 8 is the stock quantity";
    EXPECT_TRUE(a.SingleSale);
    EXPECT_EQ(a.Barcode[0], "860");
    EXPECT_EQ(a.Barcode[3], "9");
    EXPECT_EQ(a.Name, "Šabac");
    const TArticle &b = table.at(1);
    EXPECT_EQ(b.Name, "Бео");
    EXPECT_FALSE(b.Turnover.has_value()) << "an empty turnover stays empty";
    EXPECT_FALSE(b.SingleSale);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // Progress spans the five PLUs from 5 to 9 and ends at its maximum.
    EXPECT_EQ(progress.maximum, 5);
    EXPECT_EQ(progress.position, 5);
    EXPECT_EQ(pump.calls, 5) << "one pump per PLU";
}

TEST_F(ReadItems, EmptyRegisterGivesAnEmptyTableWithoutMessages)
{
    addRow(1, QStringLiteral("old"));
    const TOperationResult r = ops.readItemsFromEcr();
    EXPECT_TRUE(r.ok());
    // With nothing programmed, F is followed by a single R for PLU 1 and no L.
    EXPECT_EQ(device.sent, QStringList({"F\t1\t", "R\t1\t"}));
    EXPECT_EQ(table.count(), 0) << "a read replaces the table";
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ReadItems, StopKeepsTheRowsReadSoFar)
{
    for (int plu = 1; plu <= 10; ++plu)
        device.articles[plu] = itemAnswer(plu, "x");
    QList<bool> stopEnabled;
    QObject::connect(&ops, &TArticleOperations::stopEnabledChanged, [&](bool e) { stopEnabled << e; });
    pump.onPump = [&] {
        // Stop on the third pump: PLU 3 is finished, so three rows.
        if (pump.calls == 3)
            ops.requestStop();
    };
    const TOperationResult r = ops.readItemsFromEcr();
    EXPECT_EQ(r.outcome, TOperationResult::Stopped);
    EXPECT_EQ(table.count(), 3) << "the PLU in progress is finished";
    EXPECT_EQ(dialogs.shown, QStringList("info: Reading stopped: 3 rows were read."));
    EXPECT_FALSE(ops.stopRequested()) << "the loop that honours the stop clears it";
    // The stop button is enabled during the read and disabled when it ends.
    EXPECT_TRUE(stopEnabled.contains(true));
    EXPECT_FALSE(stopEnabled.last());
}

TEST_F(ReadItems, RegisterErrorEndsTheReadWithItsMessage)
{
    for (int plu = 1; plu <= 10; ++plu)
        device.articles[plu] = itemAnswer(plu, "x");
    // F and L take indices 0 and 1, so R for PLUs 1 to 3 succeed first.
    device.failAt[2 + 3] = -100002; // the fourth "R"
    const TOperationResult r = ops.readItemsFromEcr();
    EXPECT_EQ(r.outcome, TOperationResult::Failed);
    EXPECT_EQ(r.errorCode, -100002);
    EXPECT_EQ(table.count(), 3);
    // F, L, three successful R requests and the failing one; nothing is sent after it.
    EXPECT_EQ(device.sent.size(), 6);
    EXPECT_EQ(dialogs.shown, QStringList("alert: " + errors.get_ErrorMessageByCode(-100002) +
                                         "\nThe read is partial: the table shows the 3 rows read before the failure."));
}

// Three ways a read can end before its first row; each must leave the two existing rows untouched
// and show its own message.
TEST_F(ReadItems, ReadEndingBeforeTheFirstRowKeepsThePreviousTable)
{
    device.articles[4] = itemAnswer(4, "x");
    device.articles[5] = itemAnswer(5, "y");
    struct Case {
        const char *what;
        int failAt; // request index of the failure, -1: none
        int code;
        bool stop;
        const char *shown;
    } const cases[] = {
        {"timeout on the first R", 2, -6, false, "alert: Timeout expired.\nNo row was read; the table is unchanged."},
        {"refusal on the first R", 2, -111003, false,
         "alert: Registration mode error: Cannot do operation\nAt the register: finish or cancel any open receipt and "
         "switch to programming mode, then try again.\nNo row was read; the table is unchanged."},
        {"stop before the first row", -1, 0, true,
         "info: Reading stopped before the first row; the table is unchanged."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by the cases, so the table, request log, faults, dialogs, busy log
        // and pump count are reset before each.
        table.clear();
        addRow(77, QStringLiteral("kept"));
        addRow(78, QStringLiteral("kept too"));
        device.sent.clear();
        device.failAt.clear();
        if (c.failAt >= 0)
            device.failAt[c.failAt] = c.code;
        dialogs.shown.clear();
        busy.clear();
        pump.calls = 0;
        pump.onPump = [&] {
            if (c.stop && pump.calls == 1)
                ops.requestStop();
        };
        // A stop asked for while the first PLU (4, not programmed here) is read.
        if (c.stop)
            device.failAt[2] = -111004;
        const TOperationResult r = ops.readItemsFromEcr();
        EXPECT_NE(r.outcome, TOperationResult::Done);
        EXPECT_EQ(r.rows, 0);
        ASSERT_EQ(table.count(), 2);
        EXPECT_EQ(table.at(0).Name, "kept");
        EXPECT_EQ(dialogs.shown, QStringList(QString::fromUtf8(c.shown)));
        EXPECT_EQ(busy, QList<bool>({true, false}));
    }
}

TEST_F(ReadItems, SilentCodeEndsTheReadWithoutAMessage)
{
    for (int plu = 1; plu <= 10; ++plu)
        device.articles[plu] = itemAnswer(plu, "x");
    // Index 3 is R for PLU 2, so one row is read; this code ends the read as Failed but shows
    // nothing.
    device.failAt[3] = -106000;
    EXPECT_EQ(ops.readItemsFromEcr().outcome, TOperationResult::Failed);
    EXPECT_EQ(table.count(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ReadItems, FailedFirstQueryReadsFromPluOneUntilTheNextFailure)
{
    device.articles[5] = itemAnswer(5, "x");
    // F fails, so the read falls back to PLU 1 and sends no L; index 1 is then R for PLU 1, whose
    // failure ends the read, one dialog per failure.
    device.failAt[0] = -1;
    device.failAt[1] = -1;
    EXPECT_EQ(ops.readItemsFromEcr().outcome, TOperationResult::Failed);
    EXPECT_EQ(device.sent, QStringList({"F\t1\t", "R\t1\t"}));
    EXPECT_EQ(dialogs.shown.size(), 2);
}

TEST_F(ReadItems, AnswerThatDoesNotConvertEndsTheReadWithThePrefixedMessage)
{
    device.articles[1] = itemAnswer(1, "x");
    // "many" sits in the stock field, so row 2 fails to convert; rows 1 and 3 are programmed to
    // show the read ends there.
    device.articles[2] = itemAnswer(2, "x", QStringLiteral("А\tmany\t0\t1\t\t0\t0\t0\t\t\t\t\t"));
    device.articles[3] = itemAnswer(3, "x");
    EXPECT_EQ(ops.readItemsFromEcr().outcome, TOperationResult::Failed);
    EXPECT_EQ(table.count(), 1) << "the row that failed is not added";
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith(
        "alert: Exception in method \"ReadItems_inRange\":Exception in method \"ReadItem\":"))
        << dialogs.shown[0].toStdString();
    // The message names both failing methods and quotes the value that did not convert.
    EXPECT_TRUE(dialogs.shown[0].contains("many"));
}

using SaveItems = Harness;

TEST_F(SaveItems, SendsEveryRowInTableOrderWithTheExactText)
{
    TArticle hleb;
    hleb.PLU = 7;
    hleb.Price = 125000;
    hleb.Name = QStringLiteral("Hleb");
    table.append(hleb);
    TArticle full;
    full.PLU = 7; // the same PLU again: both are sent
    full.VAT = QStringLiteral("Ђ");
    full.Stock = 99;
    full.PriceType = 1;
    full.Price = 10050;    // 1.005 -> 1.00
    full.StockQty = 10005; // 1.0005 -> 1.000
    full.Turnover = 999;   // never sent
    full.SoldQty = 999;    // never sent
    full.SingleSale = true;
    full.Barcode = {QStringLiteral("1"), QStringLiteral("22"), QString(), QStringLiteral("4444")};
    full.Name = QStringLiteral("Šabac Ђак");
    table.append(full);
    TArticle empty;
    // The empty row resets the numbers a fresh TArticle carries: unset, they go out as 0, whereas
    // the first row's untouched stock goes out as its default 1.
    empty.PLU.reset();
    empty.Stock.reset();
    empty.PriceType.reset();
    empty.StockQty.reset();
    empty.Price = 10150; // 1.015 -> 1.02
    table.append(empty);

    const TOperationResult r = ops.saveItemsToEcr();
    EXPECT_TRUE(r.ok());
    ASSERT_EQ(device.sent.size(), 3);
    // Turnover and sold quantity fields stay empty; the first row's unset VAT goes out as the
    // default letter, and price type and single sale as 0.
    EXPECT_EQ(device.sent[0], u"P\t7\tА\t1\t0\t12.50\t\t0.000\t0\t\t\t\t\tHleb\t"_qs);
    // The name travels as the register's bytes DE 61 62 61 63 20 80 E0 EA,
    // carried by the characters Windows-1251 gives them.
    EXPECT_EQ(device.sent[1], u"P\t7\tЂ\t99\t1\t1.00\t\t1.000\t1\t1\t22\t\t4444\tЮabac Ђак\t"_qs);
    // Field 13 is the name; encoding it back to Windows-1251 must give the register bytes exactly.
    EXPECT_EQ(qn::cp::encode(device.sent[1].section(u'\t', 13, 13), 1251),
              QByteArray("\xDE\x61\x62\x61\x63 \x80\xE0\xEA"));
    EXPECT_EQ(device.sent[2], u"P\t0\tА\t0\t0\t1.02\t\t0.000\t0\t\t\t\t\t\t"_qs) << "empty numbers go as 0";
    EXPECT_EQ(dialogs.shown, QStringList("info: Data saved to the device."));
    EXPECT_EQ(table.count(), 3) << "writing does not change the table";
}

TEST_F(SaveItems, RefusedRowIsNamedWithTheRowsWrittenBeforeIt)
{
    // Four rows, PLUs 21 to 24. Saving sends no F or L, so a request index equals the zero-based
    // row index and also the count of rows already written.
    for (int i = 1; i <= 4; ++i)
        addRow(20 + i, QStringLiteral("n"));
    // Even the two codes that reading passes over in silence are said here.
    struct Case {
        int failAt; // request index
        int code;
        const char *shown;
    } const cases[] = {
        {1, -100002,
         "alert: PLU 22 (row 2) was refused: General error in fiscal device: Wrong checksum. 1 of 4 rows were "
         "written."},
        {0, -111004,
         "alert: PLU 21 (row 1) was refused: Registration mode error: PLU code was not found. 0 of 4 rows were "
         "written."},
        {3, -106000,
         "alert: PLU 24 (row 4) was refused: Client database error: Firm does not exist. 3 of 4 rows were written."},
        {2, 52,
         "alert: PLU 23 (row 3) was refused: End the day first. 2 of 4 rows were written.\nAt the register: print "
         "the daily (Z) report to end the day, then try again."},
        {1, -6, "alert: PLU 22 (row 2) could not be written: Timeout expired. 1 of 4 rows were written."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        device.sent.clear();
        busy.clear();
        // Only one fault per case, replacing the previous case's.
        device.failAt = {{c.failAt, c.code}};
        dialogs.shown.clear();
        const TOperationResult r = ops.saveItemsToEcr();
        EXPECT_EQ(r.outcome, TOperationResult::Failed);
        EXPECT_EQ(r.errorCode, c.code);
        EXPECT_EQ(r.rows, c.failAt);
        // The write stops at the refused row.
        EXPECT_EQ(device.sent.size(), c.failAt + 1) << "nothing is sent after the refused row";
        EXPECT_EQ(dialogs.shown, QStringList(QString::fromUtf8(c.shown)));
        // mid(7) strips the "alert: " prefix, so the result's message is the dialog text without
        // it.
        EXPECT_EQ(r.message, dialogs.shown.value(0).mid(7)) << "the same text for qnctl";
        EXPECT_EQ(busy, QList<bool>({true, false}));
    }
}

TEST(SaveItemsText, CountsOfALargeTableAreGrouped)
{
    // Called statically with PLU, row, code, message, rows written and total; counts are grouped,
    // so 1500 shows as "1,500", and section 0 keeps only the first line, dropping any advice line.
    EXPECT_EQ(
        TArticleOperations::rowRefusalText(28, 28, -111003, "Registration mode error: Cannot do operation", 27, 1500)
            .section(u'\n', 0, 0),
        "PLU 28 (row 28) was refused: Registration mode error: Cannot do operation. 27 of 1,500 rows were "
        "written.");
}

TEST_F(SaveItems, EmptyTableSaysThereIsNothingToSave)
{
    // An empty table ends the save as Cancelled before anything is sent.
    EXPECT_EQ(ops.saveItemsToEcr().outcome, TOperationResult::Cancelled);
    EXPECT_TRUE(device.sent.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith("info: ") && dialogs.shown[0].contains("nothing to save"));
}

TEST_F(SaveItems, StopDuringTheWriteEndsItAfterTheRowInProgress)
{
    for (int i = 1; i <= 5; ++i)
        addRow(i, QStringLiteral("n"));
    // A stop requested before the save is cleared when it starts; only the stop on the second pump
    // ends it, after two rows.
    ops.requestStop(); // left over from before: does not count
    pump.onPump = [&] {
        if (pump.calls == 2)
            ops.requestStop();
    };
    EXPECT_EQ(ops.saveItemsToEcr().outcome, TOperationResult::Stopped);
    EXPECT_EQ(device.sent.size(), 2);
    EXPECT_EQ(dialogs.shown, QStringList("info: Writing stopped: 2 of 5 rows were written."));
}

using DeleteItems = Harness;

// RecordingDialogs answers yes by default, so the question is followed by the delete.
TEST_F(DeleteItems, ConfirmedDeleteEmptiesTheTable)
{
    addRow(1, QStringLiteral("a"));
    device.articles[1] = itemAnswer(1, "a");
    EXPECT_TRUE(ops.deleteItemsInEcr().ok());
    EXPECT_EQ(device.sent, QStringList("D\tA\t\t"));
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(dialogs.shown, QStringList({"question: Delete items, are you sure?", "info: Items deleted."}));
}

TEST_F(DeleteItems, AnsweringNoChangesNothing)
{
    addRow(1, QStringLiteral("a"));
    dialogs.answer = false;
    // A "no" to the question cancels before any request, and the table keeps its row.
    EXPECT_EQ(ops.deleteItemsInEcr().outcome, TOperationResult::Cancelled);
    EXPECT_TRUE(device.sent.isEmpty());
    EXPECT_EQ(table.count(), 1);
}

TEST_F(DeleteItems, RefusedDeleteIsSaidAndKeepsTheTable)
{
    addRow(1, QStringLiteral("a"));
    struct Case {
        int code;
        const char *shown;
    } const cases[] = {
        {-100002, "alert: The articles in the register were not deleted: General error in fiscal device: Wrong "
                  "checksum."},
        {-111004, "alert: The articles in the register were not deleted: Registration mode error: PLU code was not "
                  "found."},
        {-106000, "alert: The articles in the register were not deleted: Client database error: Firm does not exist."},
        {-110108, "alert: The articles in the register were not deleted: Device error: Day( shift ) is open.\nAt the "
                  "register: print the daily (Z) report to end the day, then try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        busy.clear();
        dialogs.shown.clear();
        device.sent.clear();
        device.failAt = {{0, c.code}};
        // false skips the question, which is why only the alert is shown.
        const TOperationResult r = ops.deleteItemsInEcr(false);
        EXPECT_EQ(r.outcome, TOperationResult::Failed);
        EXPECT_EQ(r.errorCode, c.code);
        EXPECT_EQ(table.count(), 1);
        EXPECT_EQ(dialogs.shown, QStringList(QString::fromUtf8(c.shown)));
        EXPECT_EQ(busy, QList<bool>({true, false}));
    }
}

TEST_F(DeleteItems, EmptyTableStillSendsTheDelete)
{
    // The delete is sent even when the table is empty.
    EXPECT_TRUE(ops.deleteItemsInEcr(false).ok());
    EXPECT_EQ(device.sent, QStringList("D\tA\t\t"));
}

// Without a device, read and save both fail and say they are not connected; neither needs a
// progress or pump object for this. The row added keeps the save from stopping at "nothing to
// save".
TEST(ArticleOperations, RegisterOperationsWithoutADeviceSayNotConnected)
{
    TErrContainer errors;
    TArticleTable table;
    RecordingDialogs dialogs;
    TArticleOperations ops(&table);
    ops.setErrContainer(&errors);
    ops.setDialogs(&dialogs);
    table.append(TArticle());
    // Runs both operations through member-function pointers, with the dialog log cleared before
    // each.
    for (auto run : {&TArticleOperations::readItemsFromEcr, &TArticleOperations::saveItemsToEcr}) {
        dialogs.shown.clear();
        EXPECT_EQ((ops.*run)().outcome, TOperationResult::Failed);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].contains("Not connected to the device.")) << dialogs.shown[0].toStdString();
    }
}
