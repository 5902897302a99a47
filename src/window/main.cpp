// qn-import-tool: the window.
//
// Hidden options for the documentation: --demo-read connects to the virtual
// register and reads its articles once the window is up; --screenshot FILE
// then saves a picture of the window to FILE and quits; --logo-page shows the
// Logo page first. Message boxes are
// printed instead of shown in that mode.
#include "window/TArticleGrid.h"
#include "window/TfmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

class TPrintedDialogs : public IDialogs {
public:
    void alert(const QString &, const QString &text) override { print("alert", text); }
    void info(const QString &, const QString &text) override { print("info", text); }
    bool question(const QString &, const QString &text, bool defaultYes) override
    {
        print("question", text);
        return defaultYes;
    }

private:
    static void print(const char *kind, const QString &text)
    {
        std::fprintf(stderr, "%s: %s\n", kind, qPrintable(text));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qn-import-tool"));
    QApplication::setApplicationVersion(QStringLiteral(QN_VERSION));

    bool demoRead = false;
    bool logoPage = false;
    QString screenshot;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--demo-read")
            demoRead = true;
        else if (args[i] == u"--logo-page")
            logoPage = true;
        else if (args[i] == u"--screenshot" && i + 1 < args.size())
            screenshot = args[++i];
    }

    TfmMain window;
    TPrintedDialogs printed;
    if (demoRead || !screenshot.isEmpty())
        window.setDialogs(&printed);
    window.show();

    if (demoRead || !screenshot.isEmpty()) {
        QTimer::singleShot(200, &window, [&] {
            int rc = 0;
            if (demoRead) {
                window.btnConnectClick();
                if (window.Connected()) {
                    window.btnReadECRClick();
                    window.dbgItems()->setCurrentIndex(window.dbgItems()->model()->index(0, 0));
                } else {
                    rc = 1;
                }
            }
            if (logoPage)
                window.jvpcMain()->setCurrentIndex(1);
            if (!screenshot.isEmpty()) {
                QApplication::processEvents();
                if (!window.grab().save(screenshot)) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(screenshot));
                    rc = 1;
                }
                QApplication::exit(rc);
            }
        });
    }
    return QApplication::exec();
}
