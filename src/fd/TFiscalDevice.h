// The device component: the one way every part of the system talks to the
// register. It owns the two connectors, the device description and the OPOS
// mirror, refers to the error container and the utility component, frames
// requests, reads and checks answers, evaluates the status bytes and splits
// answers into fields.
#pragma once

#include "errors/TErrContainer.h"
#include "fd/FDCommon.h"
#include "fd/TPacketCodec.h"
#include "fd/commands/CommandTypes.h"
#include "misc/TFDMisc.h"
#include "transport/IConnectorOwner.h"
#include "transport/TWaitControl.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TFDConnector;
class TRS232Connector;
class TTCPIPConnector;
class TSniffer;
class TDeviceDependent;
class TROPOS;
class TCommandsItem;
class IDialogs;
enum class TVelmar_ItIsType : quint8;
enum class TMayUseAfter : quint8;
enum class TRWType : quint8;
enum class TPacValueType : quint8;

class TFiscalDevice : public QObject, public IConnectorOwner {
    Q_OBJECT
public:
    // Events; Sender is this component. They run synchronously on the calling
    // thread, inside the command lock.
    using TCommunicationEvent =
        std::function<void(TFiscalDevice *Sender, bool success, qint64 ID, const QString &repeatIndex,
                           const QString &hexPacketHeader, const QString &hexPacketData, const QString &hexPacketFooter,
                           const QString &textValue, const QString &dateTimeValue, const QString &command)>;
    using TWaitEvent = std::function<void(TFiscalDevice *Sender, quint8 waitMessage)>;
    using TStatusChangeEvent = std::function<void(TFiscalDevice *Sender)>;

    explicit TFiscalDevice(QObject *owner = nullptr);
    ~TFiscalDevice() override;

    // --- published properties
    TFDMisc *Misc() const { return fMisc.data(); }
    void setMisc(TFDMisc *v) { fMisc = v; } // cleared when the utility component is destroyed
    TRS232Connector *RS232() const { return fRS232; }
    TTCPIPConnector *TCPIP() const { return fTCPIP; }
    TErrContainer *errContainer() const { return fErrContainer.data(); }
    void setErrContainer(TErrContainer *v) { fErrContainer = v; } // cleared when the container is destroyed
    TDeviceDependent *dd() const { return fDD; }
    TROPOS *OPOS() const { return fOPOS; }
    QString VersionS() const { return fVersionS; }
    qint32 VersionI() const { return fVersionI; }
    TCommunicationType CommunicationType() const { return fCommunicationType; }
    // ct_RS232 and ct_TCPIP are stored, anything else as ct_Unknown.
    void setCommunicationType(TCommunicationType v);
    TErrorStyle ErrorStyle() const { return fErrorStyle; }
    // A value outside the enumeration is ignored.
    void setErrorStyle(TErrorStyle v);
    QString ModelName() const { return fModelName; }
    void setModelName(const QString &v) { fModelName = v; }
    TCommunicationEvent OnSendCommand() const { return fOnSendCommand; }
    void setOnSendCommand(TCommunicationEvent v) { fOnSendCommand = std::move(v); }
    TCommunicationEvent OnReceiveAnswer() const { return fOnReceiveAnswer; }
    void setOnReceiveAnswer(TCommunicationEvent v) { fOnReceiveAnswer = std::move(v); }
    TWaitEvent OnWait() const { return fOnWait; }
    void setOnWait(TWaitEvent v) { fOnWait = std::move(v); }
    TStatusChangeEvent OnStatusChange() const { return fOnStatusChange; }
    void setOnStatusChange(TStatusChangeEvent v) { fOnStatusChange = std::move(v); }

    // --- public properties
    bool errorInStatuses() const { return fErrorInStatuses; }
    void setErrorInStatuses(bool v) { fErrorInStatuses = v; }
    // Open the connection before and close it after every command.
    bool ocoecModeOn() const { return fOCOEC_Mode; }
    void setOcoecModeOn(bool v) { fOCOEC_Mode = v; }
    // Attempts per command.
    qint32 repeatCount() const { return fRepeatCount; }
    void setRepeatCount(qint32 v) { fRepeatCount = v; }
    // The status command still has to be sent before the next command.
    bool firstCommand() const { return fFirstCommand; }
    void setFirstCommand(bool v) { fFirstCommand = v; }
    // The last answer's data decoded with dd.CodePage; empty when the components are missing.
    QString text_Output();

    // With the connector's exitByTime off, a byte read still gives up after this
    // many milliseconds (60 s by default), so that a dead line cannot hang the caller.
    qint64 readLimitWithoutDeadline() const { return fReadLimitWithoutDeadline; }
    void setReadLimitWithoutDeadline(qint64 ms) { fReadLimitWithoutDeadline = ms; }

    // Every command has one overall deadline: for each attempt the time its
    // write may take, the wait for the answer's first byte (the connector's
    // read timeout, repeated until the byte deadline exitByTimeValue passed)
    // and one more byte deadline for the rest of the answer; plus synAllowance
    // for a register that keeps saying "wait, I am busy" (SYN). SYN bytes keep
    // the wait going, garbage bytes do too, but never past the deadline; then
    // the command fails with -6 (timeout). The sum is capped at
    // commandTimeLimit. Milliseconds; 0 or less stands for the default.
    qint64 commandTimeLimit() const { return fCommandTimeLimit; }
    void setCommandTimeLimit(qint64 ms) { fCommandTimeLimit = ms > 0 ? ms : kDefaultCommandTimeLimitMs; }
    qint64 synAllowance() const { return fSynAllowance; }
    void setSynAllowance(qint64 ms) { fSynAllowance = ms >= 0 ? ms : kDefaultSynAllowanceMs; }
    // The overall deadline of a command whose request has that many bytes on
    // the line, with the current connector and settings.
    qint64 commandTimeBudget(int requestBytes) const;
    static constexpr qint64 kDefaultCommandTimeLimitMs = 60000;
    static constexpr qint64 kDefaultSynAllowanceMs = 30000;

    // Stop: ends the running command's waits (packet exchange, the
    // connectors' reads and writes) within TWaitControl::kSliceMs, and makes
    // every further command fail at once, both with -33031 ("The operation is
    // canceled by user."), until clearStop(). requestStop may be called from
    // any thread and from a signal handler; a loop of commands sees the code
    // and ends.
    void requestStop() noexcept { fWait.requestStop(); }
    void clearStop() noexcept { fWait.clearStop(); }
    bool stopRequested() const noexcept { return fWait.stopRequested(); }
    static constexpr int kStoppedCode = -33031;

    // Where the "component not assigned" message boxes go; nullptr: the Qt warning log.
    IDialogs *dialogs() const { return fDialogs; }
    void setDialogs(IDialogs *v) { fDialogs = v; }

    // Fields of the last parsed answer and the delimiters that split answers.
    QStringList &answerFieldsList() { return fAnswerFieldsList; }
    QStringList &delimitersList() { return fDelimitersList; }

    // --- operations
    // Sends one command and reads its answer. For protocol_Type2 the answer's
    // first field becomes the error container's code. True when an answer was
    // received and accepted (the register may still have refused the command).
    bool customCommand(quint16 CommandValue, const QString &inputText, QString &outputText);
    bool customCommand(quint16 CommandValue, const QString &inputText)
    {
        QString ignored;
        return customCommand(CommandValue, inputText, ignored);
    }

    TCommunicationType getCommunicationType() const { return fCommunicationType; }
    // INI status descriptions, no folder, the given format; re-initialises the
    // status table. Also sets the standard answer delimiter of the format.
    bool set_PacketFormat(TPacketFormat packetFormat);

    // Lookups of described commands (dd.cmds); nothing is found while no
    // command descriptions exist.
    TCommandsItem *find(const QString &command_Name);
    TCommandsItem *findBy_HumanName_1(const QString &command_Name);
    TCommandsItem *findBy_HumanName_2(const QString &command_Name);
    TCommandsItem *findBy_HumanName_3(const QString &command_Name);
    TCommandsItem *find(qint32 command_Value, qint16 command_Variant, qint16 command_Version);
    bool findAndExecute(const QString &command_Name);
    bool findAndExecute(qint32 command_Value, qint16 command_Variant, qint16 command_Version);

    // Registration of command descriptions (dd.cmds); defined in fd/commands.
    // add_DDCommand appends a new description; the others fill the given one.
    bool add_DDCommand(qint32 tempCmd, quint16 tempVariant, quint16 tempVersion);
    bool add_DDCommand(qint32 tempCmd, quint16 tempVariant, quint16 tempVersion, const QString &HumanName_2);
    bool add_DDCommand(qint32 tempCmd, quint16 tempVariant, quint16 tempVersion, const QString &group_Name,
                       const QString &HumanName_3, bool VisibleForExport);
    bool add_DDCommand(qint32 tempCmd, const QString &group_Name, const QString &HumanName_3, bool VisibleForExport);
    bool add_DDParam(TCommandsItem *targetCommand, TParamCase parameter_Type, const QString &parameter_Value,
                     const QString &parameter_Name, TParameterType properties_ValueType,
                     const QString &properties_LowLimitValue, const QString &properties_UpperLimitValue,
                     quint16 properties_MinLengthValue, quint16 properties_MaxLengthValue,
                     TCheckOptions properties_CheckOptions, TDelimiterPositionStyle delimiter_RelativePosition,
                     TDelimiterType delimiter_DelimiterType, const QString &delimiter_Value, qint32 delimiter_Position,
                     qint32 delimiter_Length, qint32 value_Length);
    bool add_DDParam_R(TCommandsItem *targetCommand, TParamCase parameter_Type, const QString &parameter_Value,
                       const QString &parameter_Name, TParameterType properties_ValueType,
                       const QString &properties_LowLimitValue, const QString &properties_UpperLimitValue,
                       quint16 properties_MinLengthValue, quint16 properties_MaxLengthValue,
                       TCheckOptions properties_CheckOptions, TDelimiterPositionStyle delimiter_RelativePosition,
                       TDelimiterType delimiter_DelimiterType, const QString &delimiter_Value,
                       qint32 delimiter_Position, qint32 delimiter_Length, qint32 value_Length);
    // As add_DDParam with the delimiter placed before the parameter.
    bool add_DDP_FirstR(TCommandsItem *targetCommand, TParamCase parameter_Type, const QString &parameter_Value,
                        const QString &parameter_Name, TParameterType properties_ValueType,
                        const QString &properties_LowLimitValue, const QString &properties_UpperLimitValue,
                        quint16 properties_MinLengthValue, quint16 properties_MaxLengthValue,
                        TCheckOptions properties_CheckOptions, TDelimiterType delimiter_DelimiterType,
                        const QString &delimiter_Value, qint32 delimiter_Position, qint32 delimiter_Length,
                        qint32 value_Length);
    bool add_DDP_NextR(TCommandsItem *targetCommand, TParamCase parameter_Type, const QString &parameter_Value,
                       const QString &parameter_Name, TParameterType properties_ValueType,
                       const QString &properties_LowLimitValue, const QString &properties_UpperLimitValue,
                       quint16 properties_MinLengthValue, quint16 properties_MaxLengthValue,
                       TCheckOptions properties_CheckOptions, TDelimiterType delimiter_DelimiterType,
                       const QString &delimiter_Value, qint32 delimiter_Position, qint32 delimiter_Length,
                       qint32 value_Length);
    bool add_EnumValue(TCommandsItem *targetCommand, TParamCase parameter_Type, const QString &parameterName,
                       const QString &enumValue);
    bool add_ErrorCode(TCommandsItem *myCmd);
    bool add_AdditionalDelimiter(TCommandsItem *myCmd, const QString &Value);
    // The packet format's answer delimiter (TAB or ",") into delimitersList when missing.
    bool add_DefaultDelimiters();
    // Empties dd.cmds and resets the device-variable counters.
    bool clear_DDCommands();

    // Device variables (command 255): each registers one read (version 0) or
    // write (version 1) as a command description, numbered by its own counter.
    bool add_Read_255_ErrCode(const QString &variable_Name, qint32 index, TParameterType output_Type,
                              const QString &output_LowLimit, const QString &output_UpperLimit,
                              bool check_OutputForPresence);
    bool add_Read_255_ErrStatus(const QString &variable_Name, qint32 index, TParameterType output_Type,
                                const QString &output_LowLimit, const QString &output_UpperLimit,
                                bool check_OutputForPresence);
    bool add_Write_255(const QString &variable_Name, qint32 variable_Index, const QString &variable_Value,
                       TParameterType variable_Type, const QString &low_LimitValue, const QString &upp_LimitValue,
                       quint16 min_StringLength, quint16 max_StringLength, TCheckOptions check_ValueFor);
    bool add_Write_255_ErrStatus(const QString &variable_Name, qint32 variable_Index, const QString &variable_Value,
                                 TParameterType variable_Type, const QString &low_LimitValue,
                                 const QString &upp_LimitValue, quint16 min_StringLength, quint16 max_StringLength,
                                 TCheckOptions check_ValueFor);
    bool add_Read_255_ErrCode_ex01(bool VisibleForExport, const QString &group_Name, const QString &variable_Name,
                                   qint32 index, TParameterType output_Type, const QString &output_LowLimit,
                                   const QString &output_UpperLimit);
    bool add_Write_255_ErrCode_ex01(bool VisibleForExport, const QString &group_Name, const QString &variable_Name,
                                    qint32 variable_Index, const QString &variable_Value, TParameterType variable_Type,
                                    const QString &low_LimitValue, const QString &upp_LimitValue,
                                    quint16 min_StringLength, quint16 max_StringLength, TCheckOptions check_ValueFor);
    // Counters of the registered device-variable reads and writes.
    qint16 index_Read255() const { return fIndex_Read255; }
    qint16 index_Write255() const { return fIndex_Write255; }

    // Parameter code registry (dd.pcrs).
    void clear_PCRs();
    bool add_PCR(const QString &t_UnicCode, const QString &t_Name, TVelmar_ItIsType t_ItIs, TMayUseAfter t_MayUseAfter,
                 TRWType t_ReadWriteType, TPacValueType t_ValueType, const QString &t_Value, int t_SourceIndex_1,
                 int t_SourceIndex_2, const QString &t_Version);

    // OPOS property mirror (OPOS.Props): adds one property to the collection its value
    // text reads as (integer, Boolean "True"/"False", otherwise text); empties the three
    // collections. Defined with the mirror in fd/model.
    bool opos_AddProperties(int tDCode, const QString &tName, const QString &tValue, const QString &tVersion,
                            TMayUseAfter tUseAfter, TRWType tMutability);
    void oposProperties_Clear();

    // The connector commands go through: RS232 or TCPIP; nullptr for other types.
    TFDConnector *activeConnector() const;

    // Raw state of the last exchange, for diagnostics and tests.
    quint8 statusByte(int i) const { return i >= 0 && i < 8 ? fStatus[i] : 0; }
    const QByteArray &ansiTextOutput() const { return fAnsiTextOutput; }
    const QByteArray &ansiTextInput() const { return fAnsiTextInput; }
    quint8 seqNumber() const { return fSeqNumber; }

    // IConnectorOwner
    TErrContainer *connectorErrContainer() override { return errContainer(); }
    TFDMisc *connectorMisc() override { return Misc(); }
    bool connectorGetAfterConnect() override;
    bool connectorGetFromDevice() override;
    IDialogs *connectorDialogs() override { return fDialogs; }

    // Container and utility component assigned: 0; otherwise -33017 / -33016
    // (with the message box).
    int check_Components();

private:
    // Packet exchange.
    bool exchange_Packet(quint16 command, const quint8 *data, int length);
    bool build_Packet(quint16 command, const quint8 *data, int length);
    bool receive_Answer(quint16 command);
    bool read_DeviceByte(quint8 &b);
    bool prepare_Connection();
    bool finish_Connection();
    bool sendAttempt(int attempt, quint16 command);
    // Status bytes.
    void clearStatusBitStates();
    void calculate_StatusBits(int byteIndex);
    void evaluateStatuses();
    bool check_DeviceForStatusErrors();
    // Command execution.
    bool executeCommand(quint16 command, const QString &inputText, QString &outputText);
    void splitAnswer(const QString &text);
    QString transliterateIn(const QString &text) const;
    QString transliterateOut(const QString &text) const;

    void setCode(int code);
    int code() const;
    TSniffer *activeSniffer() const;
    bool snifferActive() const;
    void snifferLog(const QString &text, bool withDateTime);
    QString timeStamp() const;
    void fireCommunication(const TCommunicationEvent &ev, bool success, bool toDevice);
    void showMessage(const QString &text);

    qint16 fIndex_Read255 = 0;
    qint16 fIndex_Write255 = 0;
    QString fVersionS = QStringLiteral("1.0.0.0");
    qint32 fVersionI = 1;
    TCommunicationEvent fOnSendCommand;
    TCommunicationEvent fOnReceiveAnswer;
    TWaitEvent fOnWait;
    TStatusChangeEvent fOnStatusChange;
    TCommunicationType fCommunicationType = TCommunicationType::ct_RS232;
    TErrorStyle fErrorStyle = TErrorStyle::errorCode;
    quint8 fSeqNumber = 0x20;
    std::unique_ptr<quint8[]> fMessage;
    std::unique_ptr<quint8[]> fAnswer;
    qint32 fMessage_Position = 0;
    quint32 fAnswer_Position = 0;
    bool fFirstCommand = true;
    bool fHardExitByTime = false;
    quint8 fStatus[8] = {};
    bool fOCOEC_Mode = false;
    bool fErrorInStatuses = false;
    qint32 fRepeatCount = 2;
    QByteArray fAnsiTextOutput;
    QByteArray fAnsiTextInput;
    QPointer<TFDMisc> fMisc;
    TRS232Connector *fRS232 = nullptr;
    TTCPIPConnector *fTCPIP = nullptr;
    TDeviceDependent *fDD = nullptr;
    QPointer<TErrContainer> fErrContainer;
    QString fModelName;
    TROPOS *fOPOS = nullptr;
    QStringList fAnswerFieldsList;
    QStringList fDelimitersList;

    IDialogs *fDialogs = nullptr;
    qint64 fReadLimitWithoutDeadline = 60000;
    qint64 fCommandTimeLimit = kDefaultCommandTimeLimitMs;
    qint64 fSynAllowance = kDefaultSynAllowanceMs;
    TWaitControl fWait;
    QRecursiveMutex fLock;
    fdpacket::TAnswerDecoder fDecoder;
};
