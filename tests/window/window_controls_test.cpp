// Which buttons may be pressed: SetConnected, OpraviControlite and
// ArticlesControls over connection, table contents and the busy state.
#include "WindowTestSupport.h"
#include "app/TArticleTable.h"
#include "window/TArticleGrid.h"
#include "window/TfmMain.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The expected lists in kCases are compared as ordered QStringLists, so each one must name its
// buttons in this order; btnConnect is left out because its own rule, enabled in every state, is
// checked on its own.
const char *const kButtons[] = {"btnImport", "btnImportNew", "btnSaveToFile", "btnSaveECR",  "btnReadECR",
                                "btnDEL",    "btnClear",     "btnStop",       "btnLoadLogo", "btnDelLogo"};

// Collects the names of the enabled buttons in kButtons order; on a freshly shown window this
// gives btnImport, btnImportNew, btnSaveToFile.
QStringList enabledButtons(const TfmMain &w)
{
    QStringList on;
    for (const char *name : kButtons)
        if (w.button(name)->isEnabled())
            on << QLatin1String(name);
    return on;
}

// Busy and Idle map to OpraviControlite(false) and OpraviControlite(true), and Clear calls the
// Clear handler directly.
enum class Step { Connect, Disconnect, AddRow, Clear, Busy, Idle };

struct Case {
    const char *what;
    std::vector<Step> steps;
    QStringList enabled;
};

// Test names show the case's description, not the object's bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

class ControlRules : public ::testing::TestWithParam<Case> {};

TEST_P(ControlRules, EnabledButtonsAfterTheSteps)
{
    ensureApplication();
    RecordingDialogs dialogs;
    // Each case builds its own window, so the state left by one case's steps never reaches the
    // next case.
    TfmMain w;
    w.setDialogs(&dialogs);
    w.setVirtualRegisterLink(QString());
    w.show();
    SCOPED_TRACE(GetParam().what);
    // The steps are applied in the listed order, and order matters: Busy then Connect enables
    // nothing, while Connect alone enables the register buttons.
    for (Step s : GetParam().steps) {
        switch (s) {
        case Step::Connect:
            w.SetConnected(true);
            break;
        case Step::Disconnect:
            w.SetConnected(false);
            break;
        case Step::AddRow:
            w.fdmt_Articles()->append(TArticle());
            break;
        case Step::Clear:
            w.btnClearClick();
            break;
        case Step::Busy:
            w.OpraviControlite(false);
            break;
        case Step::Idle:
            w.OpraviControlite(true);
            break;
        }
    }
    EXPECT_EQ(enabledButtons(w), GetParam().enabled);
    // Whatever the steps were, even while busy, the connect button stays usable and its caption
    // follows Connected().
    EXPECT_EQ(w.btnConnect()->text(), w.Connected() ? "Disconnect" : "Connect");
    EXPECT_TRUE(w.btnConnect()->isEnabled());
}

using S = Step;
// Each entry holds a description, the steps and the buttons expected to be enabled after them. For
// example, Connect with an empty table enables the register buttons, but not Save, Export or
// Clear, because those need rows.
const Case kCases[] = {
    {"start", {}, {"btnImport", "btnImportNew", "btnSaveToFile"}},
    {"rows while disconnected: Clear; Export keeps its state",
     {S::AddRow},
     {"btnImport", "btnImportNew", "btnSaveToFile", "btnClear"}},
    {"connected, empty table: no Save, no Export, no Clear",
     {S::Connect},
     {"btnImport", "btnImportNew", "btnReadECR", "btnDEL", "btnLoadLogo", "btnDelLogo"}},
    {"connected with rows",
     {S::Connect, S::AddRow},
     {"btnImport", "btnImportNew", "btnSaveToFile", "btnSaveECR", "btnReadECR", "btnDEL", "btnClear", "btnLoadLogo",
      "btnDelLogo"}},
    {"clearing the table while connected",
     {S::Connect, S::AddRow, S::Clear},
     {"btnImport", "btnImportNew", "btnReadECR", "btnDEL", "btnLoadLogo", "btnDelLogo"}},
    {"disconnect keeps Export as it was", {S::Connect, S::Disconnect}, {"btnImport", "btnImportNew"}},
    {"busy while connected with rows: nothing else can start", {S::Connect, S::AddRow, S::Busy}, {}},
    {"busy while disconnected", {S::AddRow, S::Busy}, {}},
    {"idle again while connected",
     {S::Connect, S::AddRow, S::Busy, S::Idle},
     {"btnImport", "btnImportNew", "btnSaveToFile", "btnSaveECR", "btnReadECR", "btnDEL", "btnClear", "btnLoadLogo",
      "btnDelLogo"}},
    {"idle again while disconnected: the register buttons stay off",
     {S::Busy, S::Idle},
     {"btnImport", "btnImportNew", "btnSaveToFile"}},
    {"connecting while busy enables nothing yet", {S::Busy, S::Connect}, {}},
};

INSTANTIATE_TEST_SUITE_P(Window, ControlRules, ::testing::ValuesIn(kCases));

// While busy the grid is read-only and appendNewRow adds nothing; once idle, the same call adds
// exactly one row.
TEST(ControlRulesGrid, ReadOnlyWhileBusy)
{
    ensureApplication();
    RecordingDialogs dialogs;
    TfmMain w;
    w.setDialogs(&dialogs);
    w.show();
    w.OpraviControlite(false);
    EXPECT_TRUE(w.Working());
    EXPECT_TRUE(w.dbgItems()->isReadOnly());
    w.dbgItems()->appendNewRow();
    EXPECT_EQ(w.fdmt_Articles()->count(), 0);
    w.OpraviControlite(true);
    EXPECT_FALSE(w.Working());
    EXPECT_FALSE(w.dbgItems()->isReadOnly());
    w.dbgItems()->appendNewRow();
    EXPECT_EQ(w.fdmt_Articles()->count(), 1);
}

} // namespace
