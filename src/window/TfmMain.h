// The main window of qn-import-tool: port and speed, Connect, the Items page
// (article grid and its buttons) and the Logo page, and the progress gauge.
// The window only adds widgets: the article work is done by the article
// operations of the core, the logo work by the logo loader.
#pragma once

#include "misc/UiHooks.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class TArticleGrid;
class TArticleModel;
class TArticleOperations;
class TArticleTable;
class TErrContainer;
class TFDMisc;
class TFiscalDevice;
class TFiscalDeviceLink;
class TLoaderLogo;
class TMessageBoxDialogs;
class TPictureControl;
class TProgressGauge;
class TSRB_VR_71QN;
class IFileChooser;

class TfmMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 984;
    static constexpr int kClientHeight = 761;
    // The smallest window of 1000 x 800 with its frame is this client area.
    static constexpr int kMinClientWidth = 984;
    static constexpr int kMinClientHeight = 761;
    static const char *const kCaption;
    static const char *const kSpeeds[10];

    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    // Message boxes and file dialogs; by default QMessageBox and QFileDialog.
    // Tests put recording ones in. The window does not own them.
    void setDialogs(IDialogs *dialogs);
    void setFileChooser(IFileChooser *chooser);
    IDialogs *dialogs() const;

    // The virtual register's link (listed first in the port list while it
    // exists): $QN_VIRTUAL_REGISTER, or /tmp/qn-demo-$USER as run.sh makes it.
    static QString defaultVirtualRegisterLink();
    void setVirtualRegisterLink(const QString &path) { fVirtualLink = path; }
    QString virtualRegisterLink() const { return fVirtualLink; }

    // --- State
    bool Connected() const { return FConnected; }
    void SetConnected(bool Value);
    bool Working() const { return FWorking; }
    void SetWorking(bool Value) { FWorking = Value; }
    bool Stop_read() const;

    // --- Operations of the window
    void FormShow();
    void btnConnectClick();
    bool connectECR();
    void Disconnect();
    void OpraviControlite(bool Value);
    void ArticlesControls();
    bool StatusUpdate();
    // Refills the port list (discovered ports, the virtual register first).
    // keepSelection: the selected entry stays selected while it is listed.
    void fillPorts(bool keepSelection = false);
    // The device behind the selected port entry; empty when none is selected.
    QString selectedDevice() const;
    // The data each port list entry carries: the device it opens (a path, or
    // a COM name on Windows) and its port number.
    static constexpr int kPortDeviceRole = Qt::UserRole;
    static constexpr int kPortNumberRole = Qt::UserRole + 1;

    // --- Buttons
    void btnImportClick();
    void btnImportNewClick();
    void btnSaveToFileClick();
    void btnSaveECRClick();
    void btnReadECRClick();
    void btnDELClick();
    void btnClearClick();
    void btnStopClick();
    void btnLoadLogoClick();
    void btnDelLogoClick();

    // --- Components (wired as the window's design sets them)
    TArticleTable *fdmt_Articles() const { return fTable; }
    TArticleModel *articleModel() const { return fModel; }
    TArticleOperations *operations() const { return fOps; }
    TFiscalDevice *fDevice() const { return fDeviceComp; }
    TSRB_VR_71QN *SRB_VR_71QN() const { return fModelComp; }
    TFDMisc *misc() const { return fMisc; }
    TErrContainer *errCont() const { return fErrCont; }
    TLoaderLogo *LoaderLogo() const { return fLoader; }
    TPictureControl *Image1() const { return fImage; }

    // --- Controls
    QComboBox *cbx_ComPorts() const { return fComPorts; }
    QComboBox *cbx_PCportSpeed() const { return fSpeeds; }
    // The code page "Import from OLD file..." reads a file in (UTF-8 is
    // recognised by itself); its item data is the code page number.
    QComboBox *cbxOldCodePage() const { return fOldCodePage; }
    QLabel *lblDevice() const { return fDeviceLabel; }
    QPushButton *btnConnect() const { return fBtnConnect; }
    QTabWidget *jvpcMain() const { return fPages; }
    TArticleGrid *dbgItems() const { return fGrid; }
    QPushButton *button(const char *name) const;
    QLabel *lbImgSize() const { return fImgSize; }
    QLabel *logoPreview() const { return fPreview; }
    TProgressGauge *gProgress() const { return fGauge; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class TPump;
    void buildComponents();
    void buildLayout();
    QWidget *buildItemsPage();
    QWidget *buildLogoPage();
    void wireComponents();
    // The busy state around an operation; nested uses keep it once.
    void enterBusy();
    void leaveBusy();
    void onTableChanged();
    void showPortDevice();
    void showException(const char *label, const QString &text);
    QString chooseFile(int kind);
    // Both import buttons: the file chosen is read in the old or the new layout.
    void importCsv(bool newLayout);
    void refreshPreview();
    // The two logo transfers after the file is known.
    void sendLogo(const QString &fileName, const char *doneMessage);

    // Components.
    TErrContainer *fErrCont = nullptr;
    TFDMisc *fMisc = nullptr;
    TFiscalDevice *fDeviceComp = nullptr;
    TSRB_VR_71QN *fModelComp = nullptr;
    TPictureControl *fImage = nullptr;
    TLoaderLogo *fLoader = nullptr;
    TArticleTable *fTable = nullptr;
    TArticleModel *fModel = nullptr;
    TArticleOperations *fOps = nullptr;
    std::unique_ptr<TFiscalDeviceLink> fLink;
    std::unique_ptr<TMessageBoxDialogs> fOwnDialogs;
    std::unique_ptr<IFileChooser> fOwnChooser;
    std::unique_ptr<TPump> fPump;
    IDialogs *fDialogs = nullptr;
    IFileChooser *fChooser = nullptr;

    // Controls.
    QComboBox *fComPorts = nullptr;
    QComboBox *fSpeeds = nullptr;
    QComboBox *fOldCodePage = nullptr;
    QLabel *fDeviceLabel = nullptr;
    QPushButton *fBtnConnect = nullptr;
    QTabWidget *fPages = nullptr;
    TArticleGrid *fGrid = nullptr;
    QPushButton *fBtnImport = nullptr;
    QPushButton *fBtnImportNew = nullptr;
    QPushButton *fBtnSaveToFile = nullptr;
    QPushButton *fBtnSaveECR = nullptr;
    QPushButton *fBtnReadECR = nullptr;
    QPushButton *fBtnDEL = nullptr;
    QPushButton *fBtnClear = nullptr;
    QPushButton *fBtnStop = nullptr;
    QPushButton *fBtnLoadLogo = nullptr;
    QPushButton *fBtnDelLogo = nullptr;
    QLabel *fImgSize = nullptr;
    QLabel *fPreview = nullptr;
    TProgressGauge *fGauge = nullptr;

    // State.
    bool FConnected = false;
    bool FWorking = false;
    int fBusyDepth = 0;
    bool fLogoRunning = false;
    bool fDisconnectWhenIdle = false;
    bool fCloseWhenIdle = false;
    bool fShown = false;
    QString fVirtualLink;
    QString fRegisterIdentity; // model, serial and fiscal memory number of the connected register
};
