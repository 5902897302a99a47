/*
 * Shows the core's alerts, notices and yes/no questions as modal QMessageBox dialogs. An empty
 * caption falls back to the default set at construction or through setDefaultCaption.
 */
#include "window/TMessageBoxDialogs.h"

#include <QMessageBox>

TMessageBoxDialogs::TMessageBoxDialogs(QWidget *parent, const QString &defaultCaption)
    : fParent(parent), fCaption(defaultCaption)
{
}

QString TMessageBoxDialogs::captionOf(const QString &caption) const
{
    return caption.isEmpty() ? fCaption : caption;
}

void TMessageBoxDialogs::alert(const QString &caption, const QString &text)
{
    QMessageBox::warning(fParent, captionOf(caption), text, QMessageBox::Ok, QMessageBox::Ok);
}

void TMessageBoxDialogs::info(const QString &caption, const QString &text)
{
    QMessageBox::information(fParent, captionOf(caption), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TMessageBoxDialogs::question(const QString &caption, const QString &text, bool defaultYes)
{
    // The default button follows defaultYes, so Enter picks it. Any answer other than Yes,
    // including Escape, returns false.
    const auto answer = QMessageBox::question(fParent, captionOf(caption), text, QMessageBox::Yes | QMessageBox::No,
                                              defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return answer == QMessageBox::Yes;
}
