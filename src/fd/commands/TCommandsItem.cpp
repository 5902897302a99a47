/*
 * Each command description turns its input parameters into one input text, sends it through the
 * owning device component and splits the answer into its output parameters. Execute drives the
 * whole path: it adds the default delimiter, collects the output delimiters into the device's
 * list, calls Prepare unless the item is already prepared, sends the command and then parses the
 * answer by the item's parsing case. Errors go to the device's error container through setCode,
 * which does nothing when there is no device or container. fPrepared lasts only from a successful
 * Prepare to the next Execute, which always clears it.
 */
#include "fd/commands/TCommandsItem.h"

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "fd/commands/OutputParsing.h"
#include "fd/commands/ParamChecks.h"
#include "misc/TFDMisc.h"

namespace {

// The three real types; their values get "," turned into "." before the input text is composed.
bool isReal(TParameterType t)
{
    return t == TParameterType::ptRealForCurrency || t == TParameterType::ptRealForQuantity ||
           t == TParameterType::ptRealForExchange;
}

// Every "[" of a text meant for the special-symbol conversion has its "]";
// an unclosed one would make the conversion drop the whole text.
bool bracketsClosed(const QString &text)
{
    // Only an unclosed "[" fails; a stray "]" is ignored. For "a[1]b[2" the first "[" closes at 3,
    // the search resumes at 4, and the "[" at 5 has no "]", so the result is false. "[[x]" passes,
    // because the search for "]" starts right after the first "[" and so skips the second one.
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'[', from);
        if (open < 0)
            return true;
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            return false;
        from = close + 1;
    }
}

} // namespace

// ---------------------------------------------------------------- TCommandsItem

TCommandsItem::TCommandsItem(QObject *owner) : fInputParams(owner), fOutputParams(owner), fAdditionalDelimiters(owner)
{
}

// nullptr when the owner is missing or is not a device component; reporting and running both
// depend on it.
TFiscalDevice *TCommandsItem::device() const
{
    return qobject_cast<TFiscalDevice *>(Owner());
}

// Does nothing without a device or error container, so callers can report codes without checking
// for either.
void TCommandsItem::setCode(int code) const
{
    if (TFiscalDevice *d = device())
        if (TErrContainer *e = d->errContainer())
            e->setLastErrorCode(code);
}

// For value 3, variant 0 and version 1 this gives "command3Variant0Version1". It overwrites any
// HumanName set earlier, so the numbers must be set before a custom name.
void TCommandsItem::rename()
{
    fHumanCommandName =
        QStringLiteral("command%1Variant%2Version%3").arg(fCommandValue).arg(fCommandVariant).arg(fCommandVersion);
}

void TCommandsItem::setVersion(quint16 v)
{
    fCommandVersion = v;
    rename();
}

void TCommandsItem::setVariant(quint16 v)
{
    fCommandVariant = v;
    rename();
}

void TCommandsItem::setValue(qint32 v)
{
    fCommandValue = v;
    rename();
}

// The fallback name is stored, so later calls return it even if the index changes.
QString TCommandsItem::DisplayName()
{
    if (fHumanCommandName.trimmed().isEmpty())
        fHumanCommandName = QStringLiteral("CommandsItem%1").arg(Index());
    return fHumanCommandName;
}

void TCommandsItem::Assign(const TCommandsItem &source)
{
    if (&source == this)
        return;
    // The setters rename the item; the source's name is copied afterwards so that it wins.
    setValue(source.fCommandValue);
    setVariant(source.fCommandVariant);
    setVersion(source.fCommandVersion);
    fHumanCommandName = source.fHumanCommandName;
    fHumanName2 = source.fHumanName2;
    fHumanName3 = source.fHumanName3;
    fGroupName = source.fGroupName;
    fVisibleForExport = source.fVisibleForExport;
    fCheckInput = source.fCheckInput;
    fCheckOutput = source.fCheckOutput;
    fParsingCase = source.fParsingCase;
    fInputParams.Assign(source.fInputParams);
    fOutputParams.Assign(source.fOutputParams);
    fAdditionalDelimiters.Assign(source.fAdditionalDelimiters);
}

bool TCommandsItem::build_InputString()
{
    // The described text goes through the special-symbol conversion in runs
    // between literal values; a byte written in brackets is taken in the
    // register's code page, so it travels as written.
    TFiscalDevice *dev = device();
    // Without a device description the conversion gets code page 0.
    const int codePage = dev && dev->dd() ? int(dev->dd()->CodePage()) : 0;
    QString result;
    QString described;
    // Converts and flushes the pending described run. An unclosed bracket fails the whole build.
    auto expand = [&]() {
        if (!bracketsClosed(described))
            return false;
        result += TFDMisc::prepare_InputForSpecialSymbols(described, codePage);
        described.clear();
        return true;
    };
    for (int i = 0; i < fInputParams.Count(); ++i) {
        const TIOItem &p = *fInputParams.GetItem(i);
        QString value = p.Value();
        if (isReal(p.Properties().ValueType()))
            value.replace(u',', u'.');
        const QString delimiter = TFDMisc::prepare_SpecialSymbol(p.Delimiter().Value());
        // Delimiters always go into the described run, even when they sit next to a literal, so
        // they are converted as well.
        const bool before = p.Delimiter().RelativePosition() == TDelimiterPositionStyle::BeforeParameter;
        if (before)
            described += delimiter;
        if (p.Literal()) {
            // The pending run is flushed first so that the text keeps parameter order; the literal
            // value is then appended unconverted.
            if (!expand())
                return false;
            result += value;
        } else {
            described += value;
        }
        if (!before)
            described += delimiter;
    }
    // Flushes the run left after the last parameter.
    if (!expand())
        return false;
    // Stored only on success; after a failure the text stays as Prepare cleared it.
    fIString = result;
    return true;
}

bool TCommandsItem::Prepare()
{
    // Cleared first so that a failed Prepare leaves no stale input text or prepared flag behind.
    fIString.clear();
    fOString.clear();
    fPrepared = false;
    if (!device())
        return false;
    bool result = false;
    try {
        if (fCheckInput) {
            // The general code stands if the check throws; the catch below leaves it in place.
            setCode(fdcmd::kCheckGeneral);
            const int code = fdcmd::check_InputParams(fInputParams);
            setCode(code);
            if (code != 0)
                return false;
        }
        result = build_InputString();
        if (!result)
            setCode(fdcmd::kCheckGeneral);
    } catch (...) {
        result = false;
    }
    fPrepared = result;
    return result;
}

// Clears every output value so that nothing survives from an earlier answer. The device's list is
// cleared and refilled with the distinct, non-empty converted delimiters in parameter order.
bool TCommandsItem::prepare_OutputDelimiters(TFiscalDevice &device)
{
    QStringList &delimiters = device.delimitersList();
    delimiters.clear();
    for (int i = 0; i < fOutputParams.Count(); ++i) {
        TIOItem &p = *fOutputParams.GetItem(i);
        p.setValue(QString());
        const QString d = TFDMisc::prepare_SpecialSymbol(p.Delimiter().Value());
        if (!d.isEmpty() && !delimiters.contains(d))
            delimiters.append(d);
    }
    return true;
}

bool TCommandsItem::parseOutput(TFiscalDevice &device, bool result)
{
    QStringList &fields = device.answerFieldsList();
    switch (fParsingCase) {
    case TParsingCaseType::pct_WithoutParsing:
        // The whole answer becomes one field and goes into the first output parameter, if there is
        // one.
        fields = QStringList{fOString};
        if (TIOItem *first = fOutputParams.GetItem(0))
            first->setValue(fOString);
        return result;
    case TParsingCaseType::pct_StandartDelimiters:
        try {
            // The first of these that applies wins: position delimiters, then pedal data, then
            // plain fields.
            if (fdcmd::anyPositionDelimiter(fOutputParams))
                fdcmd::parseByDelimiterAttributes(fOutputParams, fOString, fields, device.Misc() != nullptr);
            else if (fdcmd::anyPedalData(fOutputParams))
                fdcmd::parseByPedalData(fOutputParams, fields);
            else
                fdcmd::parseByFields(fOutputParams, fields);
        } catch (...) {
            result = false;
        }
        if (fCheckOutput) {
            setCode(fdcmd::kCheckGeneral);
            const int code = fdcmd::check_OutputParams(fOutputParams);
            setCode(code);
            // The check outcome alone becomes the result, replacing the parse outcome, including a
            // false from a caught exception.
            result = code == 0;
        }
        return result;
    case TParsingCaseType::pct_BGKLEN_02:
    case TParsingCaseType::pct_BGKLEN_03: {
        // A nonzero code is stored and fails the run.
        const int code = fdcmd::parseCommaStructured(fOutputParams, fOString,
                                                     fParsingCase == TParsingCaseType::pct_BGKLEN_02 ? 2 : 3);
        if (code != 0) {
            setCode(code);
            return false;
        }
        return result;
    }
    }
    return result;
}

bool TCommandsItem::Execute()
{
    bool result = false;
    TFiscalDevice *dev = device();
    try {
        // The calls run in this order and stop at the first false. When the item is already
        // prepared, the earlier input text is sent without being checked again.
        if (dev && dev->add_DefaultDelimiters() && prepare_OutputDelimiters(*dev) && (fPrepared || Prepare())) {
            result = dev->customCommand(quint16(fCommandValue), fIString, fOString);
            // When there is no error container, the run counts as failed with -1.
            const int code = dev->errContainer() ? dev->errContainer()->LastErrorCode() : fdcmd::kCheckGeneral;
            if (code != 0) {
                // The register refused the command, or the exchange failed: the
                // first output parameter carries the code.
                if (dev->dd()->LowLevel().ProtocolType() == TPacketFormat::protocol_Type2)
                    if (TIOItem *first = fOutputParams.GetItem(0))
                        first->setValue(QString::number(code));
                result = false;
            } else {
                result = parseOutput(*dev, result);
            }
        }
    } catch (...) {
        result = false;
    }
    // Runs whether or not the command succeeded, leaving only the default delimiter for the next
    // exchange.
    if (dev) {
        try {
            dev->delimitersList().clear();
            dev->add_DefaultDelimiters();
        } catch (...) {
        }
    }
    fPrepared = false;
    return result;
}

// ---------------------------------------------------------------- TCustomCommands

bool TCustomCommands::SetItem(int index, const TCommandsItem &value)
{
    // False when there is no item at the index; otherwise the item is overwritten in place.
    TCommandsItem *item = GetItem(index);
    if (!item)
        return false;
    item->Assign(value);
    return true;
}

void TCustomCommands::Assign(const TCustomCommands &source)
{
    if (&source == this)
        return;
    // Add makes items with this collection's owner, so the copies belong to this device and not to
    // the source's.
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add()->Assign(*source.GetItem(i));
}
