/*
 * Runs the article operations against the register: reading every programmed article into the
 * table, writing the table's rows, deleting all articles, and importing or exporting CSV files,
 * each returning a TOperationResult. Every operation holds a TBusy for its duration and points
 * fCurrent at its own result, so alert, reportDeviceError and StatusUpdate record codes and
 * messages there; the outer result is restored on the way out. Device commands are tab-separated
 * texts sent through command(), and StatusUpdate checks the error container's last code after each
 * one, staying silent while a TDeferReports lets a loop compose its own message. Loops call pump()
 * so the window keeps working, takeStop() to honour a stop request, and gaugeStep() to move the
 * progress bar.
 */
#include "app/TArticleOperations.h"

#include "app/EcrText.h"
#include "errors/RegisterStateHints.h"
#include "errors/TErrContainer.h"
#include "misc/CodePages.h"
#include "misc/FormatSettings.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

using namespace qn::app;

namespace {

const QString kTab = QStringLiteral("\t");

QString prefixed(const char *label, const QString &text)
{
    // The text follows the colon with no space, for example: Exception in method "ReadItem":text.
    return QStringLiteral("Exception in method \"%1\":").arg(QLatin1String(label)) + text;
}

QString exceptionText(const std::exception &e)
{
    // An EFDException gives its own message; any other exception's what() is read in the local
    // 8-bit encoding.
    if (const auto *fd = dynamic_cast<const EFDException *>(&e))
        return fd->message();
    return QString::fromLocal8Bit(e.what());
}

// A whole number from the register's answer; empty text is refused here.
QString requireNumber(const QString &text, TArticleField field, bool integer)
{
    // Only checks the text; it is returned unchanged so that setFieldText still does the
    // conversion and range check.
    const bool ok = integer ? parseInteger(text).has_value() : qn::dec4::parse(text).has_value();
    if (!ok)
        throw EFDException(QStringLiteral("Field \"%1\": \"%2\" is not a valid %3")
                               .arg(QLatin1String(articleFieldInfo(field).name), text,
                                    integer ? QStringLiteral("integer") : QStringLiteral("number")));
    return text;
}

// "1,500": counts in the messages.
QString count(qint64 n)
{
    // The English locale groups thousands with commas.
    return QLocale(QLocale::English).toString(n);
}

// "1 row was" / "27 rows were".
QString rowsWere(qint64 n)
{
    return n == 1 ? QStringLiteral("1 row was") : QStringLiteral("%1 rows were").arg(count(n));
}

// A catalogue text ready to be followed by more of the sentence.
QString withoutFinalStop(QString text)
{
    text = text.trimmed();
    // Every trailing dot goes, so "Out of paper..." followed by ". " does not end up with doubled
    // stops.
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Codes that come from the register's answer (its refusals), as opposed to
// failures of the line and of the answer's transport.
bool isRegisterCode(int code)
{
    // Zero and codes from -1 to -99999 are taken as line or transport failures; rowRefusalText
    // words those as "could not be written" instead of "was refused".
    return code <= -100000 || code > 0;
}

} // namespace

// The register's refusals are kept, not reported, while a loop composes its
// own message around them.
class TArticleOperations::TDeferReports {
public:
    // The previous flag is saved and restored in the destructor, so nested deferrals leave the
    // outer one in force.
    explicit TDeferReports(TArticleOperations *ops) : fOps(ops), fWas(std::exchange(ops->fDeferReports, true)) {}
    ~TDeferReports() { fOps->fDeferReports = fWas; }
    TDeferReports(const TDeferReports &) = delete;
    TDeferReports &operator=(const TDeferReports &) = delete;

private:
    TArticleOperations *fOps;
    bool fWas;
};

// The busy state for the duration of an operation; nested operations (a
// button calling a step that is a button of its own) keep it once.
class TArticleOperations::TBusy {
public:
    explicit TBusy(TArticleOperations *ops) : fOps(ops)
    {
        // Only the outermost TBusy sets fWorking and emits busyChanged(true); it also disables
        // stop, which deviceOperation re-enables afterwards for stoppable operations.
        if (fOps->fBusyDepth++ == 0) {
            fOps->fWorking = true;
            Q_EMIT fOps->busyChanged(true);
            Q_EMIT fOps->stopEnabledChanged(false);
        }
    }
    ~TBusy()
    {
        // On the last exit the stop control is disabled before busy is cleared.
        if (--fOps->fBusyDepth == 0) {
            fOps->fWorking = false;
            Q_EMIT fOps->stopEnabledChanged(false);
            Q_EMIT fOps->busyChanged(false);
        }
    }
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    TArticleOperations *fOps;
};

TArticleOperations::TArticleOperations(TArticleTable *table, QObject *owner) : QObject(owner), fTable(table) {}

TArticleOperations::~TArticleOperations() = default;

// --- Helpers ---------------------------------------------------------------

void TArticleOperations::alert(const QString &text)
{
    // The first alert of an operation becomes its message; a message recorded earlier, such as a
    // device error, is kept.
    if (fCurrent && fCurrent->message.isEmpty())
        fCurrent->message = text;
    if (fDialogs)
        fDialogs->alert(fCaption, text);
}

void TArticleOperations::info(const QString &text)
{
    if (fDialogs)
        fDialogs->info(fCaption, text);
}

void TArticleOperations::reportDeviceError(int code, const QString &message)
{
    // Unlike alert, this overwrites the code and message; a reporter callback, when set, is used
    // instead of the dialog.
    if (fCurrent) {
        fCurrent->errorCode = code;
        fCurrent->message = message;
    }
    if (fReporter)
        fReporter(code, message);
    else if (fDialogs)
        fDialogs->alert(fCaption, message);
}

bool TArticleOperations::takeStop()
{
    // Reads and clears the request in one atomic step, so one stop request ends one loop.
    return fStopRead.exchange(false);
}

void TArticleOperations::pump()
{
    if (fPump)
        fPump->processEvents();
}

void TArticleOperations::gaugeStart(qint64 maximum)
{
    fGaugeMax = maximum;
    // The bar starts at position 1 and is only set up when there is at least one step; gaugeStep
    // stops at the maximum, so three rows show 1, 2, 3 and any later step is ignored.
    fGaugePos = 1;
    if (fProgress && maximum >= 1) {
        fProgress->setMaximum(maximum);
        fProgress->setPosition(1);
    }
}

void TArticleOperations::gaugeStep()
{
    if (fGaugePos >= fGaugeMax)
        return;
    ++fGaugePos;
    if (fProgress)
        fProgress->setPosition(fGaugePos);
}

int TArticleOperations::lastCode() const
{
    // -1 when there is no error container.
    return fErrors ? fErrors->LastErrorCode() : -1;
}

QString TArticleOperations::command(const QString &text)
{
    if (!fDevice || !fErrors)
        throw EFDException(QStringLiteral("Not connected to the device."));
    return fDevice->customCommand(kCommandItems, text);
}

bool TArticleOperations::StatusUpdate()
{
    // Any nonzero code returns false. PLU-not-found, the silent code and deferred reports are only
    // recorded in the current result; the rest are reported with a register state hint, and an
    // exception from reporting is swallowed so a status check never throws.
    const int code = lastCode();
    if (code == 0)
        return true;
    const QString message = fErrors ? fErrors->LastErrorMessage() : QString();
    if (code == kCodePluNotFound || code == kCodeSilent || fDeferReports) {
        if (fCurrent) {
            fCurrent->errorCode = code;
            fCurrent->message = message;
        }
        return false;
    }
    try {
        reportDeviceError(code, qn::errors::withRegisterStateHint(code, message));
    } catch (...) {
    }
    return false;
}

QString TArticleOperations::rowRefusalText(qint64 plu, qint64 row, int code, const QString &message, qint64 written,
                                           qint64 total)
{
    // For PLU 7 at row 3 after 2 of 10 rows, a register message "Wrong price." gives "PLU 7 (row
    // 3) was refused: Wrong price. 2 of 10 rows were written.", followed by any state hint.
    const QString what = isRegisterCode(code) ? QStringLiteral("was refused") : QStringLiteral("could not be written");
    const QString text =
        QStringLiteral("PLU %1 (row %2) %3: %4. %5 of %6 rows were written.")
            .arg(QString::number(plu), count(row), what, withoutFinalStop(message), count(written), count(total));
    return qn::errors::withRegisterStateHint(code, text);
}

void TArticleOperations::clearTable()
{
    if (fTable)
        fTable->clear();
}

bool TArticleOperations::isExportFileNameValid(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    // The part of the file name before its first dot must be non-blank: "a.csv" passes, ".csv" and
    // " .csv" do not.
    return !name.section(u'.', 0, 0).trimmed().isEmpty();
}

// --- Reading ---------------------------------------------------------------

TOperationResult TArticleOperations::deviceOperation(const char *label, bool stoppable,
                                                     const std::function<void(TOperationResult &)> &body)
{
    TOperationResult r;
    // The operation's result becomes the current one for alert and reporting; the caller's is put
    // back at the end.
    TOperationResult *outer = std::exchange(fCurrent, &r);
    TBusy busy(this);
    fStopRead = false;
    // The stop control is enabled only after TBusy, whose constructor disables it.
    if (stoppable)
        Q_EMIT stopEnabledChanged(true);
    try {
        if (!fDevice || !fErrors)
            throw EFDException(QStringLiteral("Not connected to the device."));
        body(r);
    } catch (const std::exception &e) {
        // Any std::exception from the body marks the operation Failed and is alerted with the
        // label in front.
        r.outcome = TOperationResult::Failed;
        alert(prefixed(label, exceptionText(e)));
    }
    if (stoppable)
        Q_EMIT stopEnabledChanged(false);
    fCurrent = outer;
    return r;
}

TOperationResult TArticleOperations::readItemsFromEcr()
{
    return deviceOperation("Range1Click", true, [&](TOperationResult &r) {
        qint64 first = 1;
        qint64 last = kLastPlu;
        // When the range lookup fails, the defaults set here are what the read covers.
        items_findFirstAndLast(first, last);
        const TOperationResult loop = ReadItems_inRange(first, last);
        r.outcome = loop.outcome;
        r.rows = loop.rows;
        // The loop's code and message replace the result's only when the loop produced a message.
        if (!loop.message.isEmpty()) {
            r.errorCode = loop.errorCode;
            r.message = loop.message;
        }
    });
}

void TArticleOperations::items_findFirstAndLast(qint64 &first, qint64 &last)
{
    first = 1;
    last = kLastPlu;
    try {
        // The answer's field 1 is taken as the first PLU. When no article is programmed, the range
        // 1 to 1 makes the read find nothing and clear the table.
        QString answer = command(QStringLiteral("F\t1\t"));
        if (lastCode() == kCodePluNotFound) {
            // No article is programmed.
            first = 1;
            last = 1;
            return;
        }
        if (!StatusUpdate())
            return;
        auto field1 = [](const QString &a) {
            const QString t = get_FieldByIndex(u'\t', 1, a);
            const auto v = parseInteger(t);
            if (!v)
                throw EFDException(QStringLiteral("\"%1\" is not a valid integer").arg(t));
            return *v;
        };
        first = field1(answer);
        // If the "L" query is refused, last stays kLastPlu; a failure is alerted and leaves the
        // range as set so far.
        answer = command(QStringLiteral("L\t%1\t").arg(kLastPlu));
        if (StatusUpdate())
            last = field1(answer);
    } catch (const std::exception &e) {
        alert(QStringLiteral("findFirstAndLast") + exceptionText(e));
    }
}

TOperationResult TArticleOperations::ReadItems_inRange(qint64 fromPlu, qint64 toPlu)
{
    TOperationResult r;
    TOperationResult *outer = std::exchange(fCurrent, &r);
    TBusy busy(this);
    // The table is replaced when the first row arrives, so a read that fails
    // before it keeps the previous table.
    fReplaceTable = true;
    QString exception;
    try {
        // While deferred, StatusUpdate in readItem only records refusals; the loop builds the
        // message with the count of rows read.
        const TDeferReports defer(this);
        gaugeStart(toPlu - fromPlu + 1);
        for (qint64 plu = fromPlu; plu <= toPlu; ++plu) {
            pump();
            if (readItem(plu))
                ++r.rows;
            const int code = lastCode();
            // A missing PLU is skipped; any other nonzero code ends the read as Failed.
            if (code != 0 && code != kCodePluNotFound) {
                r.outcome = TOperationResult::Failed;
                r.errorCode = code;
                r.message = fErrors ? fErrors->LastErrorMessage() : QString();
                break;
            }
            if (takeStop()) {
                r.outcome = TOperationResult::Stopped;
                break;
            }
            gaugeStep();
        }
        // A clean run may end with the not-found code of the last PLU; it is cleared so the result
        // carries no error.
        if (r.outcome == TOperationResult::Done) {
            r.errorCode = 0;
            r.message.clear();
        }
    } catch (const std::exception &e) {
        r.outcome = TOperationResult::Failed;
        r.errorCode = 0;
        r.message.clear();
        exception = prefixed("ReadItems_inRange", exceptionText(e));
    }
    // A completed read that accepted no row still clears the table.
    if (r.outcome == TOperationResult::Done && fReplaceTable)
        fTable->clear(); // the register holds no article
    fReplaceTable = false;

    const QString readSoFar =
        r.rows > 0 ? QStringLiteral("The read is partial: the table shows the %1 read before the failure.")
                         .arg(r.rows == 1 ? QStringLiteral("row") : QStringLiteral("%1 rows").arg(count(r.rows)))
                   : QStringLiteral("No row was read; the table is unchanged.");
    if (!exception.isEmpty()) {
        alert(exception + u'\n' + readSoFar);
    } else if (r.outcome == TOperationResult::Failed && r.errorCode != kCodeSilent) {
        r.message = qn::errors::withRegisterStateHint(r.errorCode, r.message) + u'\n' + readSoFar;
        reportDeviceError(r.errorCode, r.message);
    } else if (r.outcome == TOperationResult::Stopped) {
        info(r.rows > 0 ? QStringLiteral("Reading stopped: %1 read.").arg(rowsWere(r.rows))
                        : QStringLiteral("Reading stopped before the first row; the table is unchanged."));
    }
    fCurrent = outer;
    return r;
}

bool TArticleOperations::readItem(qint64 plu)
{
    try {
        // Fields 1 to 14 of the answer are taken by tab index; note that field 7 is SoldQty and
        // field 8 StockQty. A not-found or refused PLU returns false with the table untouched.
        const QString answer = command(QStringLiteral("R\t%1\t").arg(plu));
        if (lastCode() == kCodePluNotFound || !StatusUpdate())
            return false;
        auto field = [&answer](int index) { return get_FieldByIndex(u'\t', quint8(index), answer); };
        using F = TArticleField;
        TArticle a;
        a.setFieldText(F::PLU, field(1));
        a.setFieldText(F::VAT, field(2));
        // Numeric fields pass through requireNumber, so an empty answer is refused there, while
        // Turnover and the barcodes may be empty.
        a.setFieldText(F::Stock, requireNumber(field(3), F::Stock, true));
        a.setFieldText(F::PriceType, requireNumber(field(4), F::PriceType, true));
        a.setFieldText(F::Price, requireNumber(field(5), F::Price, false));
        a.setFieldText(F::Turnover, field(6));
        a.setFieldText(F::SoldQty, requireNumber(field(7), F::SoldQty, false));
        a.setFieldText(F::StockQty, requireNumber(field(8), F::StockQty, false));
        // Only "1" means single sale; any other text is false.
        a.SingleSale = field(9) == u"1";
        a.setFieldText(F::Barcode1, field(10));
        a.setFieldText(F::Barcode2, field(11));
        a.setFieldText(F::Barcode3, field(12));
        a.setFieldText(F::Barcode4, field(13));
        // The device hands the register's bytes over read as Windows-1251:
        // recover the bytes, then apply the register's own letters.
        a.setFieldText(F::Name, ecrToUTF(qn::cp::encode(field(14), 1251)));
        // The table is cleared only once, just before the first accepted article is appended.
        if (std::exchange(fReplaceTable, false))
            fTable->clear();
        fTable->append(std::move(a));
        return true;
    } catch (const std::exception &e) {
        // Any failure is rethrown with a prefix, which ends the range loop in ReadItems_inRange.
        throw EFDException(prefixed("ReadItem", exceptionText(e)));
    }
}

// --- Writing and deleting ----------------------------------------------------

QString TArticleOperations::articleProgrammingText(const TArticle &row, qint64 plu)
{
    // The name goes as the register's bytes, carried by the characters that
    // Windows-1251 gives them, so that the device's own Windows-1251 encoding
    // of the text sends exactly these bytes.
    const QString name = qn::cp::decode(UTFtoEcr(row.Name), 1251);
    // The "P" text: PLU, VAT, Stock, PriceType, Price with two places, an empty sixth field,
    // StockQty with three places, single sale as 1 or 0, the four barcodes and the name, each
    // followed by a tab. Empty numbers are sent as 0; Turnover and SoldQty are not sent.
    QString t;
    t.reserve(96);
    t += QLatin1String("P\t");
    t += QString::number(plu) + kTab;
    t += row.VAT + kTab;
    t += QString::number(row.Stock.value_or(0)) + kTab;
    t += QString::number(row.PriceType.value_or(0)) + kTab;
    t += qn::dec4::format(row.Price.value_or(0), 2) + kTab;
    t += kTab;
    t += qn::dec4::format(row.StockQty.value_or(0), 3) + kTab;
    t += QLatin1String(row.SingleSale ? "1\t" : "0\t");
    for (const QString &b : row.Barcode)
        t += b + kTab;
    t += name + kTab;
    return t;
}

bool TArticleOperations::SaveItem(const TArticle &row, qint64 plu)
{
    try {
        command(articleProgrammingText(row, plu));
        // The result is StatusUpdate's, so a refusal is recorded or reported there and gives
        // false.
        return StatusUpdate();
    } catch (const std::exception &e) {
        throw EFDException(prefixed("ReadItem", exceptionText(e)));
    }
}

TOperationResult TArticleOperations::saveItemsToEcr()
{
    return deviceOperation("SaveAllInGrid", false, [&](TOperationResult &r) {
        // The rows as they are now: the table stays editable while the
        // window pumps its messages.
        const std::vector<TArticle> rows = fTable->rows();
        // A copy is taken because pump() lets the user edit the table during the loop.
        if (rows.empty()) {
            r.outcome = TOperationResult::Cancelled;
            r.message = QStringLiteral("There is nothing to save: the table is empty.");
            info(r.message);
            return;
        }
        const qint64 total = qint64(rows.size());
        gaugeStart(total);
        const TDeferReports defer(this);
        for (const TArticle &row : rows) {
            pump();
            // Each row is written under its own PLU; an empty PLU is sent as 0.
            const qint64 plu = row.PLU.value_or(0);
            if (!SaveItem(row, plu)) {
                // Every refusal of a write is said, naming the row.
                r.outcome = TOperationResult::Failed;
                r.errorCode = lastCode();
                // The refused row is r.rows + 1 in 1-based order, since r.rows counts the rows
                // already written.
                r.message = rowRefusalText(plu, r.rows + 1, r.errorCode, fErrors->LastErrorMessage(), r.rows, total);
                reportDeviceError(r.errorCode, r.message);
                break;
            }
            ++r.rows;
            // The stop check comes after a row is written, so the row that was being written
            // counts among those written.
            if (takeStop()) {
                r.outcome = TOperationResult::Stopped;
                r.message =
                    QStringLiteral("Writing stopped: %1 of %2 rows were written.").arg(count(r.rows), count(total));
                info(r.message);
                break;
            }
            gaugeStep();
        }
        if (r.outcome == TOperationResult::Done)
            info(QStringLiteral("Data saved to the device."));
    });
}

TOperationResult TArticleOperations::deleteItemsInEcr(bool askFirst)
{
    return deviceOperation("DelAll", false, [&](TOperationResult &r) {
        // Without a dialog service the question counts as "no" and the delete is cancelled.
        if (askFirst &&
            !(fDialogs && fDialogs->question(fCaption, QStringLiteral("Delete items, are you sure?"), false))) {
            r.outcome = TOperationResult::Cancelled;
            return;
        }
        const TDeferReports defer(this);
        command(QStringLiteral("D\tA\t\t"));
        if (StatusUpdate()) {
            // The table is cleared only after the register accepted the delete.
            fTable->clear();
            info(QStringLiteral("Items deleted."));
            return;
        }
        // Every refusal of a delete is said; the table stays as it was.
        r.outcome = TOperationResult::Failed;
        r.errorCode = lastCode();
        r.message = qn::errors::withRegisterStateHint(
            r.errorCode, QStringLiteral("The articles in the register were not deleted: %1.")
                             .arg(withoutFinalStop(fErrors->LastErrorMessage())));
        reportDeviceError(r.errorCode, r.message);
    });
}

// --- CSV -------------------------------------------------------------------

TOperationResult TArticleOperations::importFile(const QString &fileName, TCsvLayout layout)
{
    TBusy busy(this);
    // A missing file fails before any reading, with only a dialog message; fCurrent is not used
    // here.
    if (!QFileInfo(fileName).isFile()) {
        TOperationResult r;
        r.outcome = TOperationResult::Failed;
        r.message = QStringLiteral("File does not exist.");
        if (fDialogs)
            fDialogs->alert(fCaption, r.message);
        return r;
    }
    return layout == TCsvLayout::Old ? importFromCsv(fileName) : importFromCsvNew(fileName);
}

TOperationResult TArticleOperations::importFromCsv(const QString &fileName)
{
    return importLines(fileName, TCsvLayout::Old);
}

TOperationResult TArticleOperations::importFromCsvNew(const QString &fileName)
{
    return importLines(fileName, TCsvLayout::New);
}

TOperationResult TArticleOperations::importLines(const QString &fileName, TCsvLayout layout)
{
    // All or nothing: the whole file is read and checked before the table is
    // touched, so a bad line, a wrong layout or a file over a limit leaves the
    // previous table as it was.
    TOperationResult r;
    TOperationResult *outer = std::exchange(fCurrent, &r);
    fStopRead = false;
    {
        TBusy busy(this);
        // -1 forces the gauge to start on the first callback that reports a known line count.
        qint64 gaugeMax = -1;
        TCsvImport imported = readCsvFile(fileName, layout, fCsvOptions, [this, &gaugeMax](qint64 line, qint64 lines) {
            // The gauge restarts whenever the total line count becomes known or changes; the
            // position only moves forward and never past the total.
            if (lines > 0 && lines != gaugeMax) {
                gaugeMax = lines;
                gaugeStart(lines);
            }
            pump();
            if (lines > 0 && line > fGaugePos && fProgress)
                fProgress->setPosition(fGaugePos = qMin(line, lines));
        });
        if (!imported.ok()) {
            r.outcome = TOperationResult::Failed;
            alert(imported.failureText(fileName));
        } else if (!imported.suspectNames.isEmpty() && fCsvOptions.askWhenNamesLookWrong &&
                   !(fDialogs && fDialogs->question(fCaption, imported.suspectNamesQuestion(), false))) {
            r.outcome = TOperationResult::Cancelled;
            r.message = QStringLiteral("\"%1\" was not imported; the table is unchanged.").arg(fileName);
        } else {
            // The refill runs with updates suspended and the views are told once, on
            // resumeUpdates; r.rows is read before that.
            fTable->suspendUpdates();
            fTable->clear();
            fTable->reserve(int(imported.rows.size()));
            for (TArticle &a : imported.rows)
                fTable->append(std::move(a));
            r.rows = fTable->count();
            fTable->resumeUpdates();
            if (imported.lines > 0 && fProgress) {
                // A finished import shows the gauge full.
                gaugeStart(imported.lines);
                fProgress->setPosition(fGaugePos = imported.lines);
            }
            if (const QString note = imported.defaultsNote(); !note.isEmpty())
                info(note);
        }
    }
    fCurrent = outer;
    return r;
}

TOperationResult TArticleOperations::exportFile(const QString &fileName)
{
    TBusy busy(this);
    // An invalid name is a cancellation, told as information, not a failure.
    if (!isExportFileNameValid(fileName)) {
        TOperationResult r;
        r.outcome = TOperationResult::Cancelled;
        r.message = QStringLiteral("Wrong file name");
        info(r.message);
        return r;
    }
    return CreateCSV(fileName);
}

TOperationResult TArticleOperations::CreateCSV(const QString &fileName)
{
    TOperationResult r;
    TOperationResult *outer = std::exchange(fCurrent, &r);
    fStopRead = false;
    // Updates are suspended outside the try, so resumeUpdates runs after any failure as well.
    fTable->suspendUpdates();
    {
        TBusy busy(this);
        try {
            const std::vector<TArticle> rows = fTable->rows();
            QStringList lines;
            lines.reserve(qsizetype(rows.size()) + 1);
            lines << csvHeaderLine();
            // exportRowsInrange
            gaugeStart(qint64(rows.size()));
            for (const TArticle &row : rows) {
                pump();
                // The stop check runs before each row; a stopped export writes no file at all.
                if (takeStop()) {
                    r.outcome = TOperationResult::Stopped;
                    break;
                }
                lines << csvRowLine(row);
                ++r.rows;
                gaugeStep();
            }
            if (r.outcome == TOperationResult::Stopped) {
                info(QStringLiteral("Export stopped; \"%1\" was not written.").arg(fileName));
            } else {
                // QSaveFile writes to a temporary file and replaces the target only on commit, so
                // a failed or short write leaves any existing file as it was.
                QSaveFile f(fileName);
                if (!f.open(QIODevice::WriteOnly))
                    throw EFDException(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()));
                const QByteArray bytes = csvFileBytes(lines);
                if (f.write(bytes) != bytes.size() || !f.commit())
                    throw EFDException(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()));
                info(QStringLiteral("Successful export to: \r\n") + fileName);
            }
        } catch (const std::exception &e) {
            r.outcome = TOperationResult::Failed;
            alert(prefixed("TSelf.CreateCSV", exceptionText(e)));
        }
    }
    fTable->resumeUpdates();
    fCurrent = outer;
    return r;
}
