// Test doubles of the window tests: recording message boxes, scripted file
// dialogs and the one QApplication of the test program.
#pragma once

#include "misc/UiHooks.h"
#include "window/TFileChooser.h"
#include "window/TfmMain.h"

#include <QApplication>
#include <QMap>
#include <QPushButton>
#include <QQueue>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void ensureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tests_window";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit the input devices of the simulated key clicks
    // would otherwise be torn down after the platform they belong to.
    new QApplication(argc, argv);
}

// First member of a fixture that holds widgets: the application exists
// before any widget of the fixture is built.
struct ApplicationFirst {
    ApplicationFirst() { ensureApplication(); }
};

struct RecordingDialogs : IDialogs {
    QStringList shown;            // "alert: text", "info: text", "question: text"
    bool answer = true;           // the answer to every question
    std::function<void()> onShow; // runs inside each box, as the user would act then
    void alert(const QString &, const QString &text) override { record(QStringLiteral("alert: ") + text); }
    void info(const QString &, const QString &text) override { record(QStringLiteral("info: ") + text); }
    bool question(const QString &, const QString &text, bool) override
    {
        record(QStringLiteral("question: ") + text);
        return answer;
    }
    void record(const QString &line)
    {
        shown << line;
        if (onShow)
            onShow();
    }
};

// The main window shown, with recording message boxes and no virtual
// register link.
class ShownWindow : public ::testing::Test {
protected:
    ApplicationFirst app;
    void SetUp() override
    {
        window.setDialogs(&dialogs);
        window.setVirtualRegisterLink(QString());
        window.show();
    }
    RecordingDialogs dialogs;
    TfmMain window;
};

// Answers the file dialogs from a queue per dialog; an empty queue cancels.
struct ScriptedFiles : IFileChooser {
    QMap<int, QQueue<QString>> answers;
    QList<int> asked;
    void will(TKind kind, const QString &file) { answers[kind].enqueue(file); }
    QString choose(TKind kind) override
    {
        asked << kind;
        return answers[kind].isEmpty() ? QString() : answers[kind].dequeue();
    }
};
