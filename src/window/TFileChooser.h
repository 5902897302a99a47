// The window's three file dialogs: open and save of article files, open of a
// logo bitmap. Behind an interface so that tests can answer them.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class IFileChooser {
public:
    enum TKind {
        OpenCsv, // dlgOpenCSV
        SaveCsv, // dlgSaveCSV
        OpenBmp, // dlgLogo
    };
    virtual ~IFileChooser() = default;
    // The chosen file; empty when the user cancelled.
    virtual QString choose(TKind kind) = 0;
};

// What each dialog is set up with.
struct TFileDialogSettings {
    const char *defaultExtension; // without the dot
    const char *initialFileName;
    const char *filter; // Qt name filter
    bool save;
};
const TFileDialogSettings &fileDialogSettings(IFileChooser::TKind kind);

// The dialogs shown with QFileDialog. Each dialog remembers the folder of its
// last choice, as the platform's dialogs do.
class TFileDialogChooser : public IFileChooser {
public:
    explicit TFileDialogChooser(QWidget *parent = nullptr) : fParent(parent) {}
    QString choose(TKind kind) override;

private:
    QPointer<QWidget> fParent;
    QString fFolder[3];
};
