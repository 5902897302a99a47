// In-process virtual register for tests: starts the simulator on a
// pseudo-terminal (or TCP) in a background thread.
//
//   qnsim::QnSim sim;                       // packet format 2, pty
//   ASSERT_TRUE(sim.start());
//   sim.putArticle(article);                // preload the article memory
//   sim.addFault("cmd=107,sub=R,times=1,nak");
//   ... connect to sim.slavePath() ...
//   sim.waitForRequests(3, 2000);
//   auto log = sim.requests();
#pragma once

#include "qnsim/SimArticles.h"
#include "qnsim/SimDevice.h"
#include "qnsim/SimFaults.h"
#include "qnsim/SimServer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qnsim {

class QnSim {
public:
    explicit QnSim(TSimConfig config = {});
    ~QnSim(); // stops the thread and closes the line
    QnSim(const QnSim &) = delete;
    QnSim &operator=(const QnSim &) = delete;

    // Opens the line in a background thread; false with error on failure.
    bool start(QString *error = nullptr);
    void stop();
    bool isRunning() const;

    // Where to connect: the pty slave path (it changes after a drop fault),
    // the serial device, or "127.0.0.1:PORT".
    QString slavePath() const;
    // TCP only: the port listened on.
    quint16 tcpPort() const;

    // Article memory.
    QList<TSimArticle> articles() const;
    std::optional<TSimArticle> article(int plu) const;
    void putArticle(const TSimArticle &a);
    void setArticles(const QList<TSimArticle> &items);
    bool loadItems(const QString &csvPath, QString *error = nullptr);
    bool saveItems(const QString &csvPath, QString *error = nullptr) const;

    // Stored logo file and the row picture of command 115.
    QByteArray logo() const;
    void setLogo(const QByteArray &bmp);
    QByteArray rowPicture() const;

    // Status bytes sent with every answer (before injected bits).
    void setStatus(const StatusBytes &status);
    StatusBytes status() const;

    // Anything else about the device, under the simulator's lock.
    void withDevice(const std::function<void(TSimDevice &)> &f) const;

    // Received requests, oldest first.
    QList<TSimRequestRecord> requests() const;
    int requestCount() const;
    // With the line emulated: how late the packets' last bytes went out.
    TSimLine::Lateness answerLateness() const;
    bool waitForRequests(int count, int timeoutMs) const;

    // Fault injection: a rule in the command-line syntax (see SimFaults.h).
    bool addFault(const QString &rule, QString *error = nullptr);
    void addFault(const TSimFault &fault);
    void clearFaults();

    void setVerbose(bool on);
    // Log lines (verbose request log, line events); default stderr.
    void setLogSink(std::function<void(const QString &)> sink);

private:
    class Thread;
    TSimConfig fConfig;
    std::unique_ptr<Thread> fThread;
    std::function<void(const QString &)> fLogSink;
};

} // namespace qnsim
