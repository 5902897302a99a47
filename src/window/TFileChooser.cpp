#include "window/TFileChooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// Default extension, initial name and filter of the three dialogs; the filters
// "csv|*.csv" and "bmp|*.bmp" in Qt's spelling.
const TFileDialogSettings kSettings[] = {
    {"csv", ".csv", "csv (*.csv)", false},
    {"csv", ".csv", "csv (*.csv)", true},
    {"bmp", ".bmp", "bmp (*.bmp)", false},
};

} // namespace

const TFileDialogSettings &fileDialogSettings(IFileChooser::TKind kind)
{
    return kSettings[int(kind)];
}

QString TFileDialogChooser::choose(TKind kind)
{
    const TFileDialogSettings &s = fileDialogSettings(kind);
    QFileDialog dlg(fParent);
    dlg.setAcceptMode(s.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(s.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The export replaces an existing file without asking.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setDefaultSuffix(QLatin1String(s.defaultExtension));
    dlg.setNameFilter(QLatin1String(s.filter));
    if (!fFolder[kind].isEmpty())
        dlg.setDirectory(fFolder[kind]);
    dlg.selectFile(QLatin1String(s.initialFileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    const QString file = dlg.selectedFiles().constFirst();
    fFolder[kind] = QFileInfo(file).absolutePath();
    return file;
}
