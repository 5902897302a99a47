// Message boxes for tests: every text shown is kept; a question takes its default.
#pragma once

#include "misc/UiHooks.h"

#include <QString>
#include <QStringList>

namespace qntest {

class RecordingDialogs : public IDialogs {
public:
    void alert(const QString &, const QString &text) override { shown << text; }
    void info(const QString &, const QString &text) override { shown << text; }
    bool question(const QString &, const QString &, bool defaultYes) override { return defaultYes; }
    QStringList shown;
};

} // namespace qntest
