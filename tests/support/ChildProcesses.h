// The built programs as child processes of a test: qnctl run to its end, and
// the virtual register (qnsim) running for as long as the test holds it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qntest {

// What a finished qnctl left behind.
struct Outcome {
    int exitCode = -1; // -1 when it crashed or did not finish
    QString out;
    QString err;
};

// Runs qnctl with args (in workDir when given) and waits for its end. Its
// standard input is the null device, never a terminal. A run that does not
// finish within timeoutMs is killed and reported with exit code -1.
inline Outcome runQnctl(const QStringList &args, const QString &workDir = QString(), int timeoutMs = 60000)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(QN_QNCTL_PATH), args);
    Outcome r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("qnctl did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// qnsim started with args; the first line it prints is the line to connect to
// (empty when it did not start). Ended when the object goes.
class RegisterProcess {
public:
    explicit RegisterProcess(const QStringList &args = {})
    {
        fProcess.start(QStringLiteral(QN_QNSIM_PATH), args);
        if (fProcess.waitForStarted(10000))
            while (!fProcess.canReadLine() && fProcess.waitForReadyRead(10000)) {
            }
        fPath = QString::fromUtf8(fProcess.readLine()).trimmed();
    }
    ~RegisterProcess()
    {
        fProcess.terminate();
        if (!fProcess.waitForFinished(5000)) {
            fProcess.kill();
            fProcess.waitForFinished();
        }
    }
    RegisterProcess(const RegisterProcess &) = delete;
    RegisterProcess &operator=(const RegisterProcess &) = delete;

    QString path() const { return fPath; }

private:
    QProcess fProcess;
    QString fPath;
};

} // namespace qntest
