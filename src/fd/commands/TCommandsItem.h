// Command descriptions: how one device command is called (number, variant,
// version, names), how its input text is composed and checked and how its
// answer is taken apart into output parameters. The device description keeps
// them in dd.cmds; the device component finds and runs them by name or number.
#pragma once

#include "fd/commands/CommandTypes.h"
#include "fd/commands/TIOParameters.h"
#include "fd/model/TFDCollection.h"

#include <QObject>
#include <QString>

class TFiscalDevice;

class TCommandsItem : public TFDCollectionItem {
public:
    // owner: the device component that owns the collection.
    explicit TCommandsItem(QObject *owner = nullptr);

    TIOParameters &iParams() { return fInputParams; }
    const TIOParameters &iParams() const { return fInputParams; }
    TIOParameters &oParams() { return fOutputParams; }
    const TIOParameters &oParams() const { return fOutputParams; }
    TAdditionalDelimiters &AdditionalDelimiters() { return fAdditionalDelimiters; }
    const TAdditionalDelimiters &AdditionalDelimiters() const { return fAdditionalDelimiters; }
    qint32 iParamsCount()
    {
        fInputParamsCount = fInputParams.Count();
        return fInputParamsCount;
    }
    qint32 oParamsCount()
    {
        fOutputParamsCount = fOutputParams.Count();
        return fOutputParamsCount;
    }

    QString HumanName() const { return fHumanCommandName; }
    void setHumanName(const QString &v) { fHumanCommandName = v; }
    QString HumanName2() const { return fHumanName2; }
    void setHumanName2(const QString &v) { fHumanName2 = v; }
    QString HumanName3() const { return fHumanName3; }
    void setHumanName3(const QString &v) { fHumanName3 = v; }
    QString GroupName() const { return fGroupName; }
    void setGroupName(const QString &v) { fGroupName = v; }

    // The three setters also rename the item: HumanName becomes
    // "command<Value>Variant<Variant>Version<Version>".
    quint16 Version() const { return fCommandVersion; }
    void setVersion(quint16 v);
    quint16 Variant() const { return fCommandVariant; }
    void setVariant(quint16 v);
    // The command number (its low 16 bits travel).
    qint32 Value() const { return fCommandValue; }
    void setValue(qint32 v);

    bool CheckOutput() const { return fCheckOutput; }
    void setCheckOutput(bool v) { fCheckOutput = v; }
    bool CheckInput() const { return fCheckInput; }
    void setCheckInput(bool v) { fCheckInput = v; }
    bool VisibleForExport() const { return fVisibleForExport; }
    void setVisibleForExport(bool v) { fVisibleForExport = v; }
    TParsingCaseType ParsingCase() const { return fParsingCase; }
    void setParsingCase(TParsingCaseType v) { fParsingCase = v; }

    // The composed input text and the last output text.
    QString iString() const { return fIString; }
    QString oString() const { return fOString; }
    bool prepared() const { return fPrepared; }

    // HumanName; a blank one is first set to "CommandsItem" + index.
    QString DisplayName();

    // Numbers (through their setters), names, flags, parsing case and the
    // contents of the three collections.
    void Assign(const TCommandsItem &source);

    // Checks the input values (when CheckInput) and composes the input text.
    bool Prepare();
    // Composes the input, runs the command and fills the output parameters.
    // False when the command failed, the register refused it (the error
    // container holds its code) or the answer did not pass the output checks.
    bool Execute();

    // The device component that owns the collection, nullptr otherwise.
    TFiscalDevice *device() const;

private:
    void rename();
    void setCode(int code) const;
    bool build_InputString();
    bool prepare_OutputDelimiters(TFiscalDevice &device);
    bool parseOutput(TFiscalDevice &device, bool result);

    TIOParameters fInputParams;
    TIOParameters fOutputParams;
    TAdditionalDelimiters fAdditionalDelimiters;
    bool fPrepared = false;
    qint32 fInputParamsCount = 0;
    qint32 fOutputParamsCount = 0;
    QString fHumanCommandName;
    QString fHumanName2;
    QString fHumanName3;
    QString fGroupName;
    quint16 fCommandVersion = 0;
    quint16 fCommandVariant = 0;
    qint32 fCommandValue = 0;
    bool fCheckOutput = false;
    bool fCheckInput = true;
    bool fVisibleForExport = true;
    TParsingCaseType fParsingCase = TParsingCaseType::pct_StandartDelimiters;
    QString fIString;
    QString fOString;
};

// The command descriptions of a device description; its owner is the device component.
class TCustomCommands : public TFDCollectionBase {
public:
    explicit TCustomCommands(QObject *owner = nullptr) : TFDCollectionBase(owner) {}

    TCommandsItem *Add()
    {
        return static_cast<TCommandsItem *>(insertItem(Count(), std::make_unique<TCommandsItem>(Owner())));
    }
    TCommandsItem *Insert(int index)
    {
        return static_cast<TCommandsItem *>(insertItem(index, std::make_unique<TCommandsItem>(Owner())));
    }
    TCommandsItem *GetItem(int index) const { return static_cast<TCommandsItem *>(itemAt(index)); }
    TCommandsItem *operator[](int index) const { return GetItem(index); }
    bool SetItem(int index, const TCommandsItem &value);
    void Assign(const TCustomCommands &source);
};
