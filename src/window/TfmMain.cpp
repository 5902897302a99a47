// Construction of the main window: components, their wiring and the layout.
#include "window/TfmMain.h"

#include "app/TArticleModel.h"
#include "app/TArticleOperations.h"
#include "app/TArticleTable.h"
#include "app/TFiscalDeviceLink.h"
#include "errors/TErrContainer.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "fd/model/TSRB_VR_71QN.h"
#include "logo/TLoaderLogo.h"
#include "logo/TPictureControl.h"
#include "misc/TFDMisc.h"
#include "window/TArticleGrid.h"
#include "window/TFileChooser.h"
#include "window/TMessageBoxDialogs.h"
#include "window/TPortComboBox.h"
#include "window/TProgressGauge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

const char *const TfmMain::kCaption = "QN Import tool";
const char *const TfmMain::kSpeeds[10] = {"1200",  "2400",  "4800",  "9600",  "14400",
                                          "19200", "38400", "56000", "57600", "115200"};

namespace {

constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 32;
constexpr int kTopPanelHeight = 41;
constexpr int kButtonPanelHeight = 78;

// The eight buttons of the Items page: two rows (top 4 and 38), five columns
// (left 9, 155, 301, 447, 593).
struct TItemsButton {
    const char *name;
    const char *caption;
    int row;    // 1 or 2
    int column; // 1 to 5
    bool enabledAtStart;
    // A pointer to a member, so the loop in buildItemsPage can store each created button in its
    // own TfmMain field.
    QPushButton *TfmMain::*field;
};

// Indexed by row minus 1 and column minus 1.
constexpr int kRowTop[] = {4, 38};
constexpr int kColumnLeft[] = {9, 155, 301, 447, 593};

// Fixed texts and positions of the Logo page.
struct TLogoLabel {
    const char *text;
    int left;
    int top;
    bool italic;
};
const TLogoLabel kLogoLabels[] = {
    {"Image size:", 8, 49, false},
    {"MAX image size is 384 x 120", 542, 8, true},
    {"Bitmap BPP (bit depth) should be \"1\"", 542, 29, true},
};

} // namespace

// The window's message pump: repaints and lets Stop be pressed.
class TfmMain::TPump : public IMessagePump {
public:
    // Run during long operations inside click handlers, so the window repaints and a click on Stop
    // is delivered.
    void processEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
};

TfmMain::TfmMain(QWidget *parent) : QWidget(parent), fVirtualLink(defaultVirtualRegisterLink())
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QLatin1String(kCaption));
    QFont f;
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("serif")});
    f.setPixelSize(13);
    setFont(f);
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kMinClientWidth, kMinClientHeight);

    // The window's own dialogs and chooser are the defaults. setDialogs and setFileChooser can
    // replace them, and null restores them.
    fOwnDialogs = std::make_unique<TMessageBoxDialogs>(this, QLatin1String(kCaption));
    fOwnChooser = std::make_unique<TFileDialogChooser>(this);
    fDialogs = fOwnDialogs.get();
    fChooser = fOwnChooser.get();
    fPump = std::make_unique<TPump>();

    // The order matters. The components must exist before the pages bind to them, and wiring needs
    // both the components and the widgets built by the layout.
    buildComponents();
    buildLayout();
    wireComponents();
}

TfmMain::~TfmMain()
{
    // The operations and the loader refer to the pump and the dialogs.
    fOps->setDialogs(nullptr);
    // Members such as fPump and fOwnDialogs are destroyed before QWidget's destructor deletes the
    // child components, so the components' pointers to them are cleared here first.
    fOps->setMessagePump(nullptr);
    fOps->setProgress(nullptr);
    fLoader->setMessagePump(nullptr);
    fMisc->setDialogs(nullptr);
    fDeviceComp->setDialogs(nullptr);
}

void TfmMain::buildComponents()
{
    fErrCont = new TErrContainer(this);
    fMisc = new TFDMisc(this);
    fDeviceComp = new TFiscalDevice(this);
    fDeviceComp->setObjectName(QStringLiteral("fDevice"));
    // The model component lives with the device; the stored design of the
    // device (shared with qnctl) then makes it a VR-71QN.
    fModelComp = new TSRB_VR_71QN(fDeviceComp);
    fModelComp->setObjectName(QStringLiteral("SRB_VR_71QN"));
    fdsetup::applyDesignSettings(*fDeviceComp, fErrCont, fMisc);
    // The model component is linked to the device explicitly when the applied settings did not
    // already make it its core.
    if (fModelComp->fCore() != fDeviceComp)
        fModelComp->setFCore(fDeviceComp);

    // The same 384 by 120 as the loader's maximum and image size set below.
    fImage = new TPictureControl(this, 384, 120);
    fLoader = new TLoaderLogo(this);
    fLoader->setFiscalDevice(fDeviceComp);
    fLoader->setImage(fImage);
    fLoader->setheight_Max(120);
    fLoader->setheight_Image(120);
    fLoader->setwidth_Max(384);
    fLoader->setwidth_Image(384);
    // Tab separates fields in both directions.
    fLoader->Delimiter().setSend(QStringLiteral("\t"));
    fLoader->Delimiter().setRecieve(QStringLiteral("\t"));
    fLoader->Settings().setFolder(QStringLiteral("./Settings"));
    fLoader->Settings().setFileName(QStringLiteral("settings.ini"));
    // Progress of the transfers on the window's gauge.
    fLoader->Events().setActivePorgress(true);

    fTable = new TArticleTable(this);
    fModel = new TArticleModel(fTable, this);
    fOps = new TArticleOperations(fTable, this);
    fLink = std::make_unique<TFiscalDeviceLink>(fDeviceComp);
}

QWidget *TfmMain::buildItemsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsItems"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    fGrid = new TArticleGrid(page);
    // The grid gets stretch factor 1, so it takes all height that the fixed button panel leaves.
    fGrid->setArticleModel(fModel);
    v->addWidget(fGrid, 1);

    auto *panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("pnlButtons"));
    panel->setFixedHeight(kButtonPanelHeight);
    static const TItemsButton buttons[] = {
        {"btnImport", "Import from OLD file...", 1, 1, true, &TfmMain::fBtnImport},
        {"btnImportNew", "Import from new file...", 2, 1, true, &TfmMain::fBtnImportNew},
        {"btnSaveToFile", "Export to file...", 1, 2, true, &TfmMain::fBtnSaveToFile},
        {"btnSaveECR", "Save items to ECR", 1, 3, false, &TfmMain::fBtnSaveECR},
        {"btnReadECR", "Read items from ECR", 2, 3, false, &TfmMain::fBtnReadECR},
        {"btnDEL", "Delete items in ECR", 1, 4, false, &TfmMain::fBtnDEL},
        {"btnClear", "Clear table", 1, 5, false, &TfmMain::fBtnClear},
        {"btnStop", "Stop", 2, 5, false, &TfmMain::fBtnStop},
    };
    for (const TItemsButton &b : buttons) {
        auto *btn = new QPushButton(QString::fromLatin1(b.caption), panel);
        btn->setObjectName(QLatin1String(b.name));
        // For example, row 2 and column 5 give left 593 and top 38.
        btn->setGeometry(kColumnLeft[b.column - 1], kRowTop[b.row - 1], kButtonWidth, kButtonHeight);
        btn->setEnabled(b.enabledAtStart);
        this->*b.field = btn;
    }
    // Beside the buttons: the code page of old-layout files.
    auto *codePageLabel = new QLabel(QStringLiteral("Code page of OLD files:"), panel);
    // Just right of the fifth column: 593 + 140 + 6 = 739.
    codePageLabel->setGeometry(kColumnLeft[4] + kButtonWidth + 6, kRowTop[0], 180, kButtonHeight);
    fOldCodePage = new QComboBox(panel);
    fOldCodePage->setObjectName(QStringLiteral("cbxOldCodePage"));
    // The item data is the code page number, stored for the import to read.
    fOldCodePage->addItem(QStringLiteral("Windows-1251 (Cyrillic)"), 1251);
    fOldCodePage->addItem(QStringLiteral("Windows-1250 (Latin)"), 1250);
    fOldCodePage->setToolTip(QStringLiteral("How \"Import from OLD file...\" reads a file; "
                                            "a file in UTF-8 is recognised by itself."));
    fOldCodePage->setGeometry(kColumnLeft[4] + kButtonWidth + 6, kRowTop[1], 180, kButtonHeight);
    codePageLabel->setBuddy(fOldCodePage);
    v->addWidget(panel);
    return page;
}

QWidget *TfmMain::buildLogoPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsLogo"));
    fBtnLoadLogo = new QPushButton(QStringLiteral("Load logo..."), page);
    fBtnLoadLogo->setObjectName(QStringLiteral("btnLoadLogo"));
    fBtnLoadLogo->setGeometry(5, 11, kButtonWidth, kButtonHeight);
    fBtnDelLogo = new QPushButton(QStringLiteral("Delete logo"), page);
    fBtnDelLogo->setObjectName(QStringLiteral("btnDelLogo"));
    fBtnDelLogo->setGeometry(5, 99, kButtonWidth, kButtonHeight);
    fBtnLoadLogo->setEnabled(false);
    fBtnDelLogo->setEnabled(false);

    for (const TLogoLabel &l : kLogoLabels) {
        auto *label = new QLabel(QString::fromLatin1(l.text), page);
        QFont f = label->font();
        f.setItalic(l.italic);
        label->setFont(f);
        label->adjustSize();
        label->move(l.left, l.top);
    }
    // Right-aligned with its right edge at 145.
    fImgSize = new QLabel(QStringLiteral("..."), page);
    fImgSize->setObjectName(QStringLiteral("lbImgSize"));
    fImgSize->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Left 75 plus width 70 puts the right edge at 145.
    fImgSize->setGeometry(145 - 70, 49, 70, 18);

    auto *frame = new QFrame(page);
    frame->setObjectName(QStringLiteral("bvlImage"));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The frame is one pixel taller than the 120-pixel preview placed over it.
    frame->setGeometry(151, 10, 384, 121);
    fPreview = new QLabel(page);
    fPreview->setObjectName(QStringLiteral("Image1"));
    fPreview->setGeometry(151, 10, 384, 120);
    fPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return page;
}

void TfmMain::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setFixedHeight(kTopPanelHeight);
    auto *h = new QHBoxLayout(top);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(8);
    h->addWidget(new QLabel(QStringLiteral("Connection port and speed:"), top));
    auto *ports = new TPortComboBox(top);
    // The list is refilled from fillPorts(true) just before each popup opens.
    connect(ports, &TPortComboBox::aboutToShowPopup, this, [this] { fillPorts(true); });
    fComPorts = ports;
    fComPorts->setObjectName(QStringLiteral("cbx_ComPorts"));
    fComPorts->setEditable(false);
    fComPorts->setFixedWidth(140);
    h->addWidget(fComPorts);
    fSpeeds = new QComboBox(top);
    fSpeeds->setObjectName(QStringLiteral("cbx_PCportSpeed"));
    fSpeeds->setEditable(false);
    fSpeeds->setFixedWidth(156);
    for (const char *s : kSpeeds)
        fSpeeds->addItem(QLatin1String(s));
    // Index 9 is the last entry of kSpeeds, 115200.
    fSpeeds->setCurrentIndex(9);
    h->addWidget(fSpeeds);
    fDeviceLabel = new QLabel(top);
    fDeviceLabel->setObjectName(QStringLiteral("lblDevice"));
    fDeviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    h->addWidget(fDeviceLabel, 1);
    fBtnConnect = new QPushButton(QStringLiteral("Connect"), top);
    fBtnConnect->setObjectName(QStringLiteral("btnConnect"));
    fBtnConnect->setFixedSize(kButtonWidth, kButtonHeight);
    h->addWidget(fBtnConnect);
    outer->addWidget(top);

    fPages = new QTabWidget(this);
    fPages->setObjectName(QStringLiteral("jvpcMain"));
    fPages->addTab(buildItemsPage(), QStringLiteral("     Items     "));
    fPages->addTab(buildLogoPage(), QStringLiteral("     Logo     "));
    fPages->setCurrentIndex(0);
    outer->addWidget(fPages, 1);

    fGauge = new TProgressGauge(this);
    fGauge->setObjectName(QStringLiteral("gProgress"));
    outer->addWidget(fGauge);
}

void TfmMain::wireComponents()
{
    // Hands the dialogs to every component, including the grid, which buildLayout has already
    // created.
    setDialogs(fDialogs);
    fOps->setDevice(fLink.get());
    fOps->setErrContainer(fErrCont);
    fOps->setProgress(fGauge);
    fOps->setMessagePump(fPump.get());
    // A register's refusal shows its code below the text.
    fOps->setDeviceErrorReporter([this](int code, const QString &message) {
        fMisc->show_MyAlert(message + QStringLiteral("\nError code: %1").arg(code));
    });
    fLoader->setMessagePump(fPump.get());
    fMisc->setMessagePump(fPump.get());
    // The maximum is kept at least 1, because the gauge refuses a maximum below its minimum of 1.
    // The bar restarts at 1.
    fLoader->setOnStart([this](TLoaderLogo *, qint64 maxValue) {
        fGauge->setMaximum(qMax<qint64>(1, maxValue));
        fGauge->setPosition(1);
    });
    fLoader->setOnProgress([this](TLoaderLogo *, qint64 value) { fGauge->setPosition(value); });

    // Nested busy signals are counted by enterBusy and leaveBusy.
    connect(fOps, &TArticleOperations::busyChanged, this, [this](bool busy) { busy ? enterBusy() : leaveBusy(); });
    connect(fOps, &TArticleOperations::stopEnabledChanged, this, [this](bool on) { fBtnStop->setEnabled(on); });
    connect(fTable, &TArticleTable::changed, this, &TfmMain::onTableChanged);
    connect(fGrid, &TArticleGrid::editingStateChanged, this, &TfmMain::onTableChanged);
    // A refused typed value (range, size, code page): shown once the editor has closed.
    connect(
        fModel, &TArticleModel::valueRejected, this, [this](const QString &message) { fMisc->show_MyAlert(message); },
        Qt::QueuedConnection);
    connect(fImage, &TPictureControl::changed, this, &TfmMain::refreshPreview);

    connect(fComPorts, &QComboBox::currentIndexChanged, this, &TfmMain::showPortDevice);
    connect(fBtnConnect, &QPushButton::clicked, this, &TfmMain::btnConnectClick);
    connect(fBtnImport, &QPushButton::clicked, this, &TfmMain::btnImportClick);
    connect(fBtnImportNew, &QPushButton::clicked, this, &TfmMain::btnImportNewClick);
    connect(fBtnSaveToFile, &QPushButton::clicked, this, &TfmMain::btnSaveToFileClick);
    connect(fBtnSaveECR, &QPushButton::clicked, this, &TfmMain::btnSaveECRClick);
    connect(fBtnReadECR, &QPushButton::clicked, this, &TfmMain::btnReadECRClick);
    connect(fBtnDEL, &QPushButton::clicked, this, &TfmMain::btnDELClick);
    connect(fBtnClear, &QPushButton::clicked, this, &TfmMain::btnClearClick);
    connect(fBtnStop, &QPushButton::clicked, this, &TfmMain::btnStopClick);
    connect(fBtnLoadLogo, &QPushButton::clicked, this, &TfmMain::btnLoadLogoClick);
    connect(fBtnDelLogo, &QPushButton::clicked, this, &TfmMain::btnDelLogoClick);
}

void TfmMain::setDialogs(IDialogs *dialogs)
{
    // Null falls back to the window's own message boxes.
    fDialogs = dialogs ? dialogs : fOwnDialogs.get();
    fOps->setDialogs(fDialogs);
    fMisc->setDialogs(fDialogs);
    fDeviceComp->setDialogs(fDialogs);
    fGrid->setDialogs(fDialogs);
}

void TfmMain::setFileChooser(IFileChooser *chooser)
{
    fChooser = chooser ? chooser : fOwnChooser.get();
}

IDialogs *TfmMain::dialogs() const
{
    return fDialogs;
}

QPushButton *TfmMain::button(const char *name) const
{
    // Looks the button up by the object name set when it was built, such as "btnStop".
    return findChild<QPushButton *>(QLatin1String(name));
}

void TfmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs only on the first show.
    if (!fShown) {
        fShown = true;
        FormShow();
    }
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    if (FWorking) {
        // An operation is running inside its click handler: ask it to stop and
        // close once it has returned.
        fCloseWhenIdle = true;
        fOps->requestStop();
        fLoader->setStopThis(true);
        // The window stays open. leaveBusy posts the close once the operation has returned.
        event->ignore();
        return;
    }
    if (FConnected)
        Disconnect();
    QWidget::closeEvent(event);
}

void TfmMain::enterBusy()
{
    // Only the outermost enter disables the controls.
    if (fBusyDepth++ == 0)
        OpraviControlite(false);
}

void TfmMain::leaveBusy()
{
    // An unmatched leave is ignored, and inner leaves only count down.
    if (fBusyDepth == 0 || --fBusyDepth > 0)
        return;
    OpraviControlite(true);
    // A disconnect asked for during an operation happens here, once the operation is over.
    if (fDisconnectWhenIdle) {
        fDisconnectWhenIdle = false;
        if (FConnected)
            Disconnect();
    }
    if (fCloseWhenIdle) {
        fCloseWhenIdle = false;
        // Posted with a zero delay, so the close runs after the current handler has unwound.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TfmMain::onTableChanged()
{
    // Skipped while an operation runs, so the controls are not switched back on in the middle of
    // it.
    if (!FWorking)
        ArticlesControls();
}

void TfmMain::refreshPreview()
{
    const QImage &picture = fImage->picture();
    // A null picture clears the preview.
    fPreview->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}
