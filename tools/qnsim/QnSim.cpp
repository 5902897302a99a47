/*
 * Runs a TSimServer on its own QThread and gives tests a blocking handle to it. start builds a
 * Thread from the current configuration and log sink, then waits until the server has opened its
 * line or failed; stop asks the server to stop and joins the thread. While running, each call
 * reaches the server through Thread::server(), which is non-null only between a successful server
 * start and the end of its run loop; article, logo and status calls go through withDevice. When
 * not running, getters return empty or default values and setters do nothing, except faults and
 * verbosity, which are also kept in the configuration used at the next start.
 */
#include "qnsim/QnSim.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace qnsim {

class QnSim::Thread : public QThread {
public:
    Thread(TSimConfig config, std::function<void(const QString &)> sink)
        : fConfig(std::move(config)), fSink(std::move(sink))
    {
    }

    // Starts the thread and waits until the line is open (or failed).
    bool launch(QString *error)
    {
        start();
        // One 10-second deadline covers every wait, and the loop repeats after spurious wakeups;
        // if the deadline expires, fReady is still false and fServer null, so launch reports
        // failure.
        QDeadlineTimer deadline(10000);
        QMutexLocker lock(&fMutex);
        while (!fReady)
            if (!fCond.wait(&fMutex, deadline))
                break;
        // The default text is used whenever the server gave no error text, as on a timeout.
        if (!fServer && error)
            *error = fError.isEmpty() ? QStringLiteral("the simulator did not start in time") : fError;
        return fServer != nullptr;
    }

    TSimServer *server() const { return fServer; }

    void finish()
    {
        {
            // requestStop runs under the lock, so the server object still exists: run clears
            // fServer under this same lock before the server goes out of scope. wait() comes after
            // the lock is released, so run can take the lock at its end.
            QMutexLocker lock(&fMutex);
            if (fServer)
                fServer->requestStop();
        }
        wait();
    }

protected:
    void run() override
    {
        // The server lives on this thread's stack, so it is built, run and destroyed on this
        // thread; fServer exposes it to other threads only while it is alive.
        TSimServer server(fConfig);
        if (fSink)
            server.setLogSink(fSink);
        QString error;
        const bool ok = server.start(&error);
        {
            // fServer, fError and fReady are set together under the lock before wakeAll, so launch
            // never sees fReady without the matching server pointer or error.
            QMutexLocker lock(&fMutex);
            fServer = ok ? &server : nullptr;
            fError = error;
            fReady = true;
            fCond.wakeAll();
        }
        if (ok)
            server.run();
        // The lock is declared after the server, so it is released before the server is destroyed;
        // fServer is already null by then.
        QMutexLocker lock(&fMutex);
        fServer = nullptr;
    }

private:
    TSimConfig fConfig;
    std::function<void(const QString &)> fSink;
    QMutex fMutex;
    QWaitCondition fCond;
    bool fReady = false;
    TSimServer *fServer = nullptr;
    QString fError;
};

QnSim::QnSim(TSimConfig config) : fConfig(std::move(config)) {}

QnSim::~QnSim()
{
    // Joining here keeps the server thread from outliving this object.
    stop();
}

bool QnSim::start(QString *error)
{
    // A second start restarts the simulator. The new thread copies fConfig and fLogSink now, so a
    // later setLogSink affects only the next start. On failure stop joins the thread just created.
    stop();
    fThread = std::make_unique<Thread>(fConfig, fLogSink);
    if (fThread->launch(error))
        return true;
    stop();
    return false;
}

void QnSim::stop()
{
    if (!fThread)
        return;
    fThread->finish();
    fThread.reset();
}

bool QnSim::isRunning() const
{
    return fThread && fThread->server();
}

QString QnSim::slavePath() const
{
    return isRunning() ? fThread->server()->address() : QString();
}

quint16 QnSim::tcpPort() const
{
    const QString a = slavePath();
    const int colon = a.lastIndexOf(QChar(':'));
    return colon < 0 ? 0 : quint16(a.mid(colon + 1).toUInt());
}

void QnSim::withDevice(const std::function<void(TSimDevice &)> &f) const
{
    // Does nothing when not running, which is why the getters below then return
    // default-constructed values.
    if (isRunning())
        fThread->server()->withDevice(f);
}

QList<TSimArticle> QnSim::articles() const
{
    QList<TSimArticle> out;
    withDevice([&](TSimDevice &d) { out = d.articles().all(); });
    return out;
}

std::optional<TSimArticle> QnSim::article(int plu) const
{
    std::optional<TSimArticle> out;
    // The found article is copied inside the callback, so the pointer from find is not used after
    // the device is released.
    withDevice([&](TSimDevice &d) {
        if (const TSimArticle *a = d.articles().find(plu))
            out = *a;
    });
    return out;
}

void QnSim::putArticle(const TSimArticle &a)
{
    withDevice([&](TSimDevice &d) { d.articles().put(a); });
}

void QnSim::setArticles(const QList<TSimArticle> &items)
{
    withDevice([&](TSimDevice &d) { d.articles().setAll(items); });
}

bool QnSim::loadItems(const QString &csvPath, QString *error)
{
    bool ok = false;
    // When not running the callback never runs, so this text is the only error given and the
    // result stays false.
    if (!isRunning() && error)
        *error = QStringLiteral("the simulator is not running");
    withDevice([&](TSimDevice &d) { ok = d.articles().loadCsv(csvPath, error); });
    return ok;
}

bool QnSim::saveItems(const QString &csvPath, QString *error) const
{
    bool ok = false;
    if (!isRunning() && error)
        *error = QStringLiteral("the simulator is not running");
    withDevice([&](TSimDevice &d) { ok = d.articles().saveCsv(csvPath, error); });
    return ok;
}

QByteArray QnSim::logo() const
{
    QByteArray out;
    withDevice([&](TSimDevice &d) { out = d.logo(); });
    return out;
}

void QnSim::setLogo(const QByteArray &bmp)
{
    withDevice([&](TSimDevice &d) { d.setLogo(bmp); });
}

QByteArray QnSim::rowPicture() const
{
    QByteArray out;
    withDevice([&](TSimDevice &d) { out = d.rowPicture(); });
    return out;
}

void QnSim::setStatus(const StatusBytes &status)
{
    withDevice([&](TSimDevice &d) { d.baseStatus() = status; });
}

StatusBytes QnSim::status() const
{
    StatusBytes out{};
    withDevice([&](TSimDevice &d) { out = d.baseStatus(); });
    return out;
}

QList<TSimRequestRecord> QnSim::requests() const
{
    return isRunning() ? fThread->server()->requests() : QList<TSimRequestRecord>();
}

TSimLine::Lateness QnSim::answerLateness() const
{
    return isRunning() ? fThread->server()->answerLateness() : TSimLine::Lateness();
}

int QnSim::requestCount() const
{
    return isRunning() ? fThread->server()->requestCount() : 0;
}

bool QnSim::waitForRequests(int count, int timeoutMs) const
{
    return isRunning() && fThread->server()->waitForRequests(count, timeoutMs);
}

bool QnSim::addFault(const QString &rule, QString *error)
{
    const auto fault = TSimFault::parse(rule, error);
    if (!fault)
        return false;
    addFault(*fault);
    return true;
}

void QnSim::addFault(const TSimFault &fault)
{
    // While running the fault goes only to the server and is not added to fConfig, so it is gone
    // after a restart.
    if (isRunning())
        fThread->server()->addFault(fault);
    else
        fConfig.faults.append(fault);
}

void QnSim::clearFaults()
{
    // Both lists are cleared, so neither the running server nor a later start keeps the faults.
    fConfig.faults.clear();
    if (isRunning())
        fThread->server()->clearFaults();
}

void QnSim::setVerbose(bool on)
{
    // Stored in fConfig as well, so the setting also holds for the next start.
    fConfig.verbose = on;
    if (isRunning())
        fThread->server()->setVerbose(on);
}

void QnSim::setLogSink(std::function<void(const QString &)> sink)
{
    fLogSink = std::move(sink);
}

} // namespace qnsim
