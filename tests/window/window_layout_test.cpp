// The window as it appears after start: caption, sizes, font, lists, pages,
// buttons, gauge, logo page and grid columns.
#include "WindowTestSupport.h"
#include "app/TArticleModel.h"
#include "window/TArticleGrid.h"
#include "window/TProgressGauge.h"
#include "window/TfmMain.h"

#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using StartedWindow = ShownWindow;

// StartedWindow is only another name for the ShownWindow fixture, so these checks see the window
// as it is right after it is shown. The size must equal the minimum size, so the window cannot be
// shrunk below its start size.
TEST_F(StartedWindow, CaptionSizesAndFont)
{
    EXPECT_EQ(window.windowTitle(), "QN Import tool");
    EXPECT_EQ(window.size(), QSize(984, 761));
    EXPECT_EQ(window.minimumSize(), QSize(984, 761));
    const QFontInfo font(window.font());
    EXPECT_EQ(font.pixelSize(), 13);
    // Either of the two serif families is accepted. On failure, the family actually in use is
    // printed.
    EXPECT_TRUE(font.family() == "Times New Roman" || font.family() == "Liberation Serif")
        << font.family().toStdString();
    // Starting the window must not open any dialog. On failure, the recorded dialog texts are
    // joined into the message, one per line.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
}

TEST_F(StartedWindow, PortAndSpeedLists)
{
    QComboBox *speeds = window.cbx_PCportSpeed();
    QStringList items;
    // The texts are collected in list order, so the comparison also checks the order of the
    // speeds, not only which ones are present.
    for (int i = 0; i < speeds->count(); ++i)
        items << speeds->itemText(i);
    EXPECT_EQ(items,
              QStringList({"1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"}));
    // The default is the last entry in the list, the fastest speed.
    EXPECT_EQ(speeds->currentText(), "115200");
    EXPECT_FALSE(speeds->isEditable());
    EXPECT_FALSE(window.cbx_ComPorts()->isEditable());
    EXPECT_EQ(window.cbx_ComPorts()->width(), 140);
    EXPECT_EQ(speeds->width(), 156);
    EXPECT_EQ(window.btnConnect()->text(), "Connect");
    EXPECT_EQ(window.btnConnect()->size(), QSize(140, 32));
    EXPECT_TRUE(window.btnConnect()->isEnabled());
}

TEST_F(StartedWindow, PagesWithBlanksAroundTheirCaptions)
{
    QTabWidget *pages = window.jvpcMain();
    ASSERT_EQ(pages->count(), 2);
    // Each caption is compared exactly with five blanks on each side, so trimming them would fail
    // here.
    EXPECT_EQ(pages->tabText(0), "     Items     ");
    EXPECT_EQ(pages->tabText(1), "     Logo     ");
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST_F(StartedWindow, ItemsButtonsNamesCaptionsPositionsAndStartStates)
{
    // Each row gives a button's object name, its caption, its top-left corner and whether it is
    // enabled at start.
    struct Case {
        const char *name;
        const char *caption;
        int left, top;
        bool enabled;
    };
    const Case cases[] = {
        {"btnImport", "Import from OLD file...", 9, 4, true},
        {"btnImportNew", "Import from new file...", 9, 38, true},
        {"btnSaveToFile", "Export to file...", 155, 4, true},
        {"btnSaveECR", "Save items to ECR", 301, 4, false},
        {"btnReadECR", "Read items from ECR", 301, 38, false},
        {"btnDEL", "Delete items in ECR", 447, 4, false},
        {"btnClear", "Clear table", 593, 4, false},
        {"btnStop", "Stop", 593, 38, false},
    };
    // ASSERT_NE inside the loop returns from the whole test. A missing button therefore stops the
    // test, and the later rows are not checked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton *b = window.button(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), c.caption);
        // Every button has the same 140x32 size, so only the corner differs. The columns step by
        // 146 (9, 155, 301, 447, 593), and the two rows sit at 4 and 38.
        EXPECT_EQ(b->geometry(), QRect(c.left, c.top, 140, 32));
        EXPECT_EQ(b->isEnabled(), c.enabled);
        // Every one of these buttons sits in a parent that is 78 pixels high.
        EXPECT_EQ(b->parentWidget()->height(), 78);
    }
}

TEST_F(StartedWindow, LogoPage)
{
    struct Case {
        const char *name;
        const char *caption;
        QRect geometry;
    };
    const Case buttons[] = {
        {"btnLoadLogo", "Load logo...", QRect(5, 11, 140, 32)},
        {"btnDelLogo", "Delete logo", QRect(5, 99, 140, 32)},
    };
    for (const Case &c : buttons) {
        SCOPED_TRACE(c.name);
        QPushButton *b = window.button(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), c.caption);
        EXPECT_EQ(b->geometry(), c.geometry);
        // Both logo buttons start disabled.
        EXPECT_FALSE(b->isEnabled());
    }
    EXPECT_EQ(window.lbImgSize()->text(), "...");
    // QRect::right() is left + width - 1, so adding 1 gives the first pixel past the label. Here
    // that is 145, the same x at which the 140-wide logo buttons starting at 5 end.
    EXPECT_EQ(window.lbImgSize()->geometry().right() + 1, 145);
    EXPECT_EQ(window.logoPreview()->geometry(), QRect(151, 10, 384, 120));

    QWidget *page = window.jvpcMain()->widget(1);
    struct Label {
        const char *text;
        QPoint at;
        bool italic;
    };
    const Label labels[] = {
        {"Image size:", {8, 49}, false},
        {"MAX image size is 384 x 120", {542, 8}, true},
        {"Bitmap BPP (bit depth) should be \"1\"", {542, 29}, true},
    };
    for (const Label &l : labels) {
        SCOPED_TRACE(l.text);
        QLabel *found = nullptr;
        // Labels are found by their exact text anywhere on the logo page. If two labels match, the
        // last one found is used.
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->text() == QLatin1String(l.text))
                found = label;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->pos(), l.at);
        EXPECT_EQ(found->font().italic(), l.italic);
    }
}

TEST_F(StartedWindow, GaugeAlongTheBottom)
{
    TProgressGauge *gauge = window.gProgress();
    // A height of 9 with the bottom edge at window.height() - 1 means the gauge fills the last 9
    // pixel rows of the window.
    EXPECT_EQ(gauge->height(), 9);
    EXPECT_EQ(gauge->geometry().bottom(), window.height() - 1);
    EXPECT_EQ(gauge->width(), window.width());
    EXPECT_EQ(gauge->MinValue(), 1);
    EXPECT_EQ(gauge->Progress(), 1);
    EXPECT_EQ(TProgressGauge::backColor(), QColor(166, 202, 240));
    EXPECT_EQ(TProgressGauge::foreColor(), QColor(0, 0, 128));
    // Positions are clamped; a maximum below the minimum is refused.
    gauge->setMaximum(5);
    gauge->setPosition(9);
    EXPECT_EQ(gauge->Progress(), 5);
    gauge->setPosition(-3);
    EXPECT_EQ(gauge->Progress(), 1);
    gauge->setMaximum(0);
    EXPECT_EQ(gauge->MaxValue(), 5);
}

TEST_F(StartedWindow, GridColumnsTitlesWidthsAndColours)
{
    TArticleGrid *grid = window.dbgItems();
    const QStringList titles = {"PLU",      "VAT",         "Name",     "Stock group", "PriceType",
                                "Price",    "Single Sale", "Turnover", "Stock Qty",   "Sold Qty",
                                "Barcode1", "Barcode2",    "Barcode3", "Barcode4"};
    ASSERT_EQ(grid->model()->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        // Only columns 1, 2 and 6 (VAT, Name, Single Sale) have their own widths: 32, 228 and 42.
        // Every other column uses the grid's default width.
        const int expected = c == 1 ? 32 : c == 2 ? 228 : c == 6 ? 42 : TArticleGrid::kDefaultColumnWidth;
        EXPECT_EQ(grid->columnWidth(c), expected);
    }
    EXPECT_EQ(TArticleGrid::titleColor(), QColor(255, 231, 206));
    EXPECT_TRUE(grid->alternatingRowColors());
    // The even-row colour reaches the view through the palette's AlternateBase role, which is only
    // drawn because alternating row colours are on.
    EXPECT_EQ(grid->palette().color(QPalette::AlternateBase), TArticleGrid::evenRowColor());
    EXPECT_TRUE(grid->verticalHeader()->isVisible());
    EXPECT_TRUE(grid->showGrid());
    EXPECT_TRUE(grid->tabKeyNavigation());
    // The grid starts with no rows.
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

} // namespace
