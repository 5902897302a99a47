// Test doubles shared by the article tests: recording dialogs and progress,
// and a scripted register behind IArticleDevice.
#pragma once

#include "app/IArticleDevice.h"
#include "errors/TErrContainer.h"
#include "misc/UiHooks.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

struct RecordingDialogs : IDialogs {
    QStringList shown; // "alert: text", "info: text", "question: text"
    bool answer = true;
    void alert(const QString &, const QString &text) override { shown << QStringLiteral("alert: ") + text; }
    void info(const QString &, const QString &text) override { shown << QStringLiteral("info: ") + text; }
    bool question(const QString &, const QString &text, bool) override
    {
        shown << QStringLiteral("question: ") + text;
        return answer;
    }
};

struct RecordingProgress : IProgress {
    qint64 maximum = -1;
    qint64 position = -1;
    void setMaximum(qint64 m) override { maximum = m; }
    void setPosition(qint64 p) override { position = p; }
};

struct CallbackPump : IMessagePump {
    std::function<void()> onPump;
    int calls = 0;
    void processEvents() override
    {
        ++calls;
        if (onPump)
            onPump();
    }
};

// A register that answers command 107 from a PLU -> answer-fields map. A
// request index may be given a result code instead (fault).
struct ScriptedRegister : IArticleDevice {
    explicit ScriptedRegister(TErrContainer &errors) : errors(errors) {}

    TErrContainer &errors;
    QMap<int, QString> articles; // PLU -> answer fields after the code ("5\tА\t1\t...")
    QMap<int, int> failAt;       // request index (0-based) -> result code
    QStringList sent;            // every request text, in order

    QString customCommand(int command, const QString &text) override
    {
        const int index = int(sent.size());
        sent << text;
        if (failAt.contains(index))
            return answer(failAt.value(index), QString());
        const QStringList f = text.split(u'\t');
        const QString op = f.value(0);
        if (command != 107)
            return answer(-1, QString());
        if (op == u"F" || op == u"L") {
            if (articles.isEmpty())
                return answer(-111004, QString());
            return answer(0, QString::number(op == u"F" ? articles.firstKey() : articles.lastKey()) + u'\t');
        }
        if (op == u"R") {
            const int plu = f.value(1).toInt();
            if (!articles.contains(plu))
                return answer(-111004, QString());
            return answer(0, articles.value(plu));
        }
        if (op == u"D") {
            articles.clear();
            return answer(0, QString());
        }
        return answer(0, QString()); // "P": accepted
    }

    QString answer(int code, const QString &fields)
    {
        errors.setLastErrorCode(code);
        return QString::number(code) + u'\t' + fields;
    }
};
