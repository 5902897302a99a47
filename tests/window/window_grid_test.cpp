// Editing in the article grid: typing restrictions, new rows, deleting rows.
#include "WindowTestSupport.h"
#include "app/TArticleModel.h"
#include "app/TArticleTable.h"
#include "window/TArticleGrid.h"
#include "window/TfmMain.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using F = TArticleField;

namespace {

// The window is activated and the fixture waits until it is active, so the simulated key clicks
// reach the grid and the editors.
class GridEditing : public ShownWindow {
protected:
    void SetUp() override
    {
        ShownWindow::SetUp();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid = window.dbgItems();
    }

    // Types keys into the cell's editor and commits them the way leaving the cell does.
    QString typeInto(int row, F field, const QString &keys)
    {
        // The editor is opened through the grid, then its text is cleared and the keys are typed.
        // The text it holds before the commit is returned, which shows what the editor itself let
        // through; rules enforced at the commit show up in the table and in the alerts instead.
        const QModelIndex index = grid->model()->index(row, int(field));
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *delegate = qobject_cast<TArticleCellDelegate *>(grid->itemDelegate());
        auto *editor = qobject_cast<QLineEdit *>(delegate->openEditor());
        if (!editor)
            return QStringLiteral("<no editor>");
        editor->clear();
        // QTest::keyClicks carries only ASCII, so any other text is inserted in one go, the way a
        // paste would be.
        bool ascii = true;
        for (QChar c : keys)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(editor, keys);
        else
            editor->insert(keys); // pasted: key clicks carry only ASCII
        const QString typed = editor->text();
        grid->finishEditing();
        return typed;
    }

    TArticleGrid *grid = nullptr;
};

// For example, in Price the editor drops the "-" of "1-29,99", keeping "129,99" with the comma as
// decimal point; this is stored as 1299900, that is 129.99 scaled by 10000. SoldQty and PLU accept
// their keys, but the commit refuses them, so those fields keep their earlier values, 0 and 1.
TEST_F(GridEditing, TypingRestrictionsPerColumn)
{
    window.fdmt_Articles()->append(TArticle());
    struct Case {
        F field;
        QString keys;
        QString typed;
    };
    const QString name45 = QString(45, u'x');
    const Case cases[] = {
        {F::Price, "1-29,99", "129,99"}, // a comma is the decimal point
        {F::Turnover, "a9", "9"},
        {F::StockQty, "-3", "3"},
        {F::SoldQty, "1.234,50", "1.234,50"}, // refused: no thousands separators
        {F::Name, name45, QString(40, u'x')},
        {F::Name, u"Café"_qs, u"Café"_qs}, // pasted, refused: the register cannot print é
        {F::Barcode1, "12345678901234567", "1234567890123"},
        {F::Barcode4, "12345678901234567", "1234567890123"},
        {F::PLU, "-5", "-5"}, // integer columns are not restricted; the range check refuses
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(articleFieldInfo(c.field).name);
        EXPECT_EQ(typeInto(0, c.field, c.keys), c.typed);
    }
    const TArticle &a = window.fdmt_Articles()->at(0);
    EXPECT_EQ(a.Price, TDecimal4(1299900));
    EXPECT_EQ(a.SoldQty, TDecimal4(0));
    EXPECT_EQ(a.Name, QString(40, u'x'));
    EXPECT_EQ(a.Barcode[0], "1234567890123");
    EXPECT_EQ(a.PLU, 1); // -5 was refused ...
    // The refusal alerts are posted for after the editor closes, and qWait lets the event loop
    // deliver them.
    QTest::qWait(1);     // ... and the refusals are shown once the editor has closed, naming row and column
    EXPECT_EQ(dialogs.shown,
              QStringList({
                  "alert: Row 1: Field \"SoldQty\": \"1.234,50\" has more than one decimal separator; write the "
                  "number without thousands separators, as 1234.50",
                  u"alert: Row 1: Field \"Name\": \"é\" (U+00E9) at position 4 is not in the register's code page"_qs,
                  "alert: Row 1: Field \"PLU\": -5 is outside the range 1 to 24000",
              }));
}

// Insert on a connected window appends a default row and marks it pending at index 0. Moving the
// focus out of the grid removes the untouched row, sets pendingNewRow to -1 and turns Save and
// Clear off again.
TEST_F(GridEditing, NewRowHasTheDefaultsAndAnUntouchedOneIsCancelledWhenTheGridIsLeft)
{
    window.SetConnected(true);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(window.fdmt_Articles()->count(), 1);
    EXPECT_EQ(window.fdmt_Articles()->at(0), TArticle());
    EXPECT_EQ(window.fdmt_Articles()->at(0).VAT, QString(QChar(0x0410)));
    EXPECT_EQ(window.fdmt_Articles()->at(0).StockQty, TDecimal4(0));
    EXPECT_EQ(grid->pendingNewRow(), 0);
    EXPECT_TRUE(window.button("btnSaveECR")->isEnabled());

    window.button("btnImport")->setFocus();
    EXPECT_EQ(window.fdmt_Articles()->count(), 0);
    EXPECT_EQ(grid->pendingNewRow(), -1);
    EXPECT_FALSE(window.button("btnSaveECR")->isEnabled());
    EXPECT_FALSE(window.button("btnClear")->isEnabled());
}

// Once a PLU is typed into the new row, it is no longer untouched and survives the focus leaving
// the grid.
TEST_F(GridEditing, NewRowWithAValueStays)
{
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down); // Down in the empty grid starts the first row
    ASSERT_EQ(window.fdmt_Articles()->count(), 1);
    typeInto(0, F::PLU, "17");
    grid->setFocus();
    window.button("btnImport")->setFocus();
    ASSERT_EQ(window.fdmt_Articles()->count(), 1);
    EXPECT_EQ(window.fdmt_Articles()->at(0).PLU, 17);
    EXPECT_TRUE(window.button("btnClear")->isEnabled());
}

// Moving up from the appended row cancels that row, because it was never edited; the existing row
// with PLU 3 stays.
TEST_F(GridEditing, UntouchedNewRowIsCancelledWhenMovingToAnotherRow)
{
    TArticle a;
    a.PLU = 3;
    window.fdmt_Articles()->append(a);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Down); // Down on the last row appends
    ASSERT_EQ(window.fdmt_Articles()->count(), 2);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(window.fdmt_Articles()->count(), 1);
    EXPECT_EQ(window.fdmt_Articles()->at(0).PLU, 3);
}

// Ctrl+Delete asks before deleting the current row: No keeps both rows, and Yes removes row 0, the
// one with PLU 1. Then a plain Delete, with the answer still Yes, removes the last row, and Clear
// turns off because the table is empty.
TEST_F(GridEditing, DeletingARowAsksFirst)
{
    for (int plu : {1, 2}) {
        TArticle a;
        a.PLU = plu;
        window.fdmt_Articles()->append(a);
    }
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 2));

    dialogs.answer = false;
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs.shown, QStringList({"question: Delete record?"}));
    EXPECT_EQ(window.fdmt_Articles()->count(), 2);

    dialogs.answer = true;
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(window.fdmt_Articles()->count(), 1);
    EXPECT_EQ(window.fdmt_Articles()->at(0).PLU, 2);
    EXPECT_TRUE(window.button("btnClear")->isEnabled());

    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(window.fdmt_Articles()->count(), 0);
    EXPECT_FALSE(window.button("btnClear")->isEnabled()); // the controls follow the deletion
}

} // namespace
