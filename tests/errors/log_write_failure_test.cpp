// A log write that fails half-way (the disk is full, the file may not grow)
// must leave the old log file as it was. The file size limit of the process
// makes every write past a few bytes fail, as a full disk would.
#include "ErrorsTestSupport.h"

#include "errors/TErrContainer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>

namespace {

// Lowers the file size limit of the process for the length of a scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &fOld);
        fOldHandler = std::signal(SIGXFSZ, SIG_IGN); // a failed write instead of the signal
        rlimit lowered = fOld;
        lowered.rlim_cur = bytes;
        fActive = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &fOld);
        std::signal(SIGXFSZ, fOldHandler);
    }
    bool active() const { return fActive; }

private:
    rlimit fOld{};
    void (*fOldHandler)(int) = SIG_DFL;
    bool fActive = false;
};

TEST(LogWriteFailure, FullDiskKeepsTheOldLog)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EnvGuard env;
    env.set("APPDATA", tmp.path());
    env.set("USERPROFILE", tmp.path());
    TErrContainer cont;
    const QString path = cont.Folders()->Log() + cont.LogFile()->FileName();
    QByteArray old;
    for (int i = 0; i < 20; ++i)
        old += "an older line of the error log\r\n";
    writeBytes(path, old);
    const QStringList before = entriesOf(cont.Folders()->Log());

    {
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        try {
            cont.log_Message(QStringLiteral("one more line"));
            ADD_FAILURE() << "the write did not fail";
        } catch (const EFDException &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Exception in \"TErrContainer.log_Message\" metod: ")))
                << e.what();
        }
    }
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(entriesOf(cont.Folders()->Log()), before) << "a temporary file was left behind";

    // once the disk has room again the line goes in
    ASSERT_TRUE(cont.log_Message(QStringLiteral("one more line")));
    EXPECT_TRUE(readBytes(path).startsWith(old));
    EXPECT_TRUE(readBytes(path).endsWith("]: one more line\r\n"));
}

} // namespace
#endif
