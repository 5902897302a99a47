// The window's message boxes: the dialog interface of the core shown with
// QMessageBox, parented to the main window.
#pragma once

#include "misc/UiHooks.h"

#include <QPointer>
#include <QWidget>

class TMessageBoxDialogs : public IDialogs {
public:
    // defaultCaption is used when a caller passes an empty caption.
    explicit TMessageBoxDialogs(QWidget *parent = nullptr, const QString &defaultCaption = QString());

    void setParent(QWidget *parent) { fParent = parent; }
    void setDefaultCaption(const QString &caption) { fCaption = caption; }

    void alert(const QString &caption, const QString &text) override;
    void info(const QString &caption, const QString &text) override;
    bool question(const QString &caption, const QString &text, bool defaultYes) override;

private:
    QString captionOf(const QString &caption) const;

    QPointer<QWidget> fParent;
    QString fCaption;
};
