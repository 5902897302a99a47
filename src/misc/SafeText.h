// Text from outside (a register's answer, a file's content) shown in a message:
// control characters are written as escapes, so that bytes such as an escape
// sequence cannot drive the terminal or break a message box's layout.
#pragma once

#include "misc/UiHooks.h"

#include <QString>

namespace qn {

// text with every control character written as "\xHH" (C0 controls, DEL and
// the C1 controls U+0080 to U+009F): "a\x1B[2Jb". Line breaks ("\n" and
// "\r\n") stay: messages use them to separate their lines.
QString escapeControls(const QString &text);

// An answer's fields printed as data: the TABs between fields stay, every
// other control character (line breaks included) is escaped, so one answer
// stays one line.
QString escapeControlsKeepingTabs(const QString &text);

// Dialogs that show every text through escapeControls, passing it on to
// another set of dialogs. The window puts one in front of its message boxes.
class TSafeDialogs : public IDialogs {
public:
    explicit TSafeDialogs(IDialogs *target = nullptr) : fTarget(target) {}
    IDialogs *target() const { return fTarget; }
    void setTarget(IDialogs *target) { fTarget = target; }

    void alert(const QString &caption, const QString &text) override;
    void info(const QString &caption, const QString &text) override;
    bool question(const QString &caption, const QString &text, bool defaultYes) override;

private:
    IDialogs *fTarget;
};

} // namespace qn
