// The logo loader: holds the receipt logo picture, prepares it (black and
// white by error diffusion) and moves it to and from the register through the
// device component. It also keeps its configuration in a small settings file.
#pragma once

#include "fd/TFiscalDevice.h"
#include "logo/FLTypes.h"
#include "logo/TPictureControl.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TErrContainer;
class TFDMisc;
class TSniffer;
class IMessagePump;

class TLoaderLogo : public QObject {
    Q_OBJECT
public:
    using TProgress_StartEvent = std::function<void(TLoaderLogo *Sender, qint64 MaxValue)>;
    using TProgress_NewValueEvent = std::function<void(TLoaderLogo *Sender, qint64 CurrentValue)>;
    using TProgress_EndEvent = std::function<void(TLoaderLogo *Sender)>;

    // Rows and columns of the in-place conversion's buffer.
    static constexpr int kBufferRows = 120;
    static constexpr int kBufferColumns = 384;
    // Upload chunk (bytes of the file) and download chunk.
    static constexpr int kUploadChunk = 54;
    static constexpr int kDownloadChunk = 64;
    // Register result codes the download relies on.
    static constexpr int kEndOfData = -101004;
    static constexpr int kBadCount = -112202;
    // Outcomes of a transfer that the register did not report itself: the
    // running sums differ ("Incorrect checksum"), and a download that did not
    // bring the number of bytes asked for or announced ("Wrong data length").
    static constexpr int kWrongCheckSum = -33032;
    static constexpr int kWrongDataLength = -101015;
    // An answer whose result code or size is not a number ("Check whether the
    // parameter is an integer value").
    static constexpr int kNotANumber = -10521;
    // Command of the row transfer of the older packet format.
    static constexpr int kRowCommand = 115;
    static constexpr int kRowCount = 121;
    static constexpr int kRowPositions = 576;

    explicit TLoaderLogo(QObject *owner = nullptr);
    ~TLoaderLogo() override;

    // ---- published properties
    qint32 height_Max() const { return fHeight_Max; }
    void setheight_Max(qint32 v);
    qint32 height_Image() const { return fHeight_Image; }
    void setheight_Image(qint32 v);
    qint32 width_Max() const { return fWidth_Max; }
    void setwidth_Max(qint32 v);
    qint32 width_Image() const { return fWidth_Image; }
    void setwidth_Image(qint32 v);
    // References, cleared when the referenced object is destroyed.
    TFiscalDevice *FiscalDevice() const { return fFiscalDevice.data(); }
    void setFiscalDevice(TFiscalDevice *v) { fFiscalDevice = v; }
    TPictureControl *Image() const { return fImage.data(); }
    void setImage(TPictureControl *v) { fImage = v; }
    // Command numbers; a value outside 0 to 65535 fails the transfer that uses it.
    qint32 cmd_Upload() const { return fUploadCommand; }
    void setcmd_Upload(qint32 v) { fUploadCommand = v; }
    qint32 cmd_Download() const { return fDownloadCommand; }
    void setcmd_Download(qint32 v) { fDownloadCommand = v; }
    TFWL_Folders &Folders() { return fFolders; }
    TFWL_Delimiters &Delimiter() { return fDelimiters; }
    TFWL_Settings &Settings() { return fSettings; }
    TFL_EventsSettings &Events() { return fEventsSettings; }
    // Stop request of a running transfer; may be set from a progress handler
    // or while the window processes its messages between chunks.
    bool StopThis() const { return fStop; }
    void setStopThis(bool v) { fStop = v; }
    TProgress_StartEvent OnStart() const { return fOnStart; }
    void setOnStart(TProgress_StartEvent v) { fOnStart = std::move(v); }
    TProgress_NewValueEvent OnProgress() const { return fOnProgress; }
    void setOnProgress(TProgress_NewValueEvent v) { fOnProgress = std::move(v); }
    TProgress_EndEvent OnEnd() const { return fOnEnd; }
    void setOnEnd(TProgress_EndEvent v) { fOnEnd = std::move(v); }

    // Processes the driver's pending messages between chunks. Without one the
    // utility component's pump of the device is used (which falls back to the
    // running application's event loop).
    IMessagePump *MessagePump() const { return fPump; }
    void setMessagePump(IMessagePump *v) { fPump = v; }

    // Protocol number as read from the settings file (1 or 2), and the
    // communication type text last read there.
    qint32 ProtocolNumber() const { return fProtocolType; }
    QString CommunicationTypeText() const { return fCommunicationType; }
    // The text of the last command sent and its answer.
    QString lastInput() const { return iString; }
    QString lastOutput() const { return oString; }

    // ---- picture operations (0 or a negative code)
    int image_Clear_LOGO();
    int image_LoadFromFile(const QString &FileName);
    int image_Convert_2_GrayScale();
    int image_Convert_2_GrayScale_ecrSrb(const QString &SaveFName);

    // ---- transfers
    // 0, or the code of what ended the transfer, also left as the error
    // container's last code: the register's own code when it refused a
    // command, the engine's when a command failed (a timeout, a closed line),
    // kWrongCheckSum, kWrongDataLength, kNotANumber, -16 for a missing logo
    // file, and -1 for anything else. No message box is shown for these: the
    // caller shows the container's message once. save_ToFile writes the file
    // only when the whole logo came back, exactly as many bytes as the
    // register announced; a file that cannot be written is named, with the
    // reason, in an alert.
    int load_FromFile(const QString &FileName);
    int save_ToFile(const QString &FileName);

    // ---- settings file
    int settings_Load_FromFile();
    int settings_Save_ToFile();
    int init_FiscalDevice();
    // The settings file's path (folder with its trailing "/" and file name).
    QString settingsFilePath() const;

private:
    // Transfer helpers.
    int fileTransfer();
    int rowTransfer(const QString &FileName);
    bool components() const;
    TSniffer *currentSniffer() const;
    bool sendCommand(qint32 command, const QString &input);
    // 0 when the answer in oString passed, else the code that ends the transfer.
    int checkAnswer();
    int compareCheckSum(qint32 calculated);
    // Records code (-1 for 0) as the outcome and returns it.
    int failure(int code);
    // The outcome of a command that failed in the engine: the container's code.
    int commandFailure();
    enum class TChunk : quint8 { Data, End, Failed };
    TChunk downloadChunk(qint64 offset, int count, int &failureCode);
    // The size query and the chunks into MemStream; 0 or the failure's code.
    int download();
    void progressAdd(qint64 bytes);
    void progressReset();
    void pumpMessages();
    void alert(const QString &text);
    QString takeField(QString &source, const QString &delimiter) const;
    // The one place where the loader records an outcome in the error container.
    void setCode(int code);
    TErrContainer *container() const;
    TFDMisc *misc() const;
    void raiseStart(qint64 maxValue);
    void raiseProgress(qint64 value);
    void raiseEnd();
    int readSettings(const QString &fileName);
    int writeSettings(const QString &fileName);
    bool settingsFile(QString &fileName);
    // settings_Load_FromFile and settings_Save_ToFile: the file's folder made,
    // then access run on the file's path.
    int withSettingsFile(int (TLoaderLogo::*access)(const QString &));
    // The picture control cleared, then the file loaded into it and shown.
    int clearAndLoad(const QString &FileName);
    // The file transfers run on the serial and the TCP/IP line only.
    bool lineSupported() const;
    // Lets the sniffer follow the event settings for one file transfer. The
    // action returned ends the transfer: it empties the stream, raises the end
    // event, saves the settings and gives the sniffer its former state back.
    std::function<void()> beginTransfer();

    QPointer<TFiscalDevice> fFiscalDevice;
    QPointer<TPictureControl> fImage;
    qint32 fProtocolType = 2;
    qint32 fUploadCommand = 202;
    qint32 fDownloadCommand = 121;
    QString fCommunicationType;
    TFWL_Folders fFolders;
    TFWL_Delimiters fDelimiters;
    TFWL_Settings fSettings;
    TFL_EventsSettings fEventsSettings;
    QString iString;
    QString oString;
    QByteArray MemStream;
    qint64 fStreamPos = 0;
    bool fStop = false;
    TProgress_EndEvent fOnEnd;
    TProgress_StartEvent fOnStart;
    TProgress_NewValueEvent fOnProgress;
    qint32 fWidth_Image = 0;
    qint32 fHeight_Max = 120;
    qint32 fHeight_Image = 0;
    qint32 fWidth_Max = 384;
    IMessagePump *fPump = nullptr;
    // Progress accounting of the transfer in progress.
    qint64 fProgressTotal = 0;
    qint64 fProgressPending = 0;
    qint32 fProgressChunks = 0;
};
