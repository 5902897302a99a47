// The qnsim program: command line, start-up output, items file in and out,
// logo file, verbose log and clean exit on SIGTERM. Runs the built binary as
// a child process that each test owns and ends.
#include "PtyClient.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

// The test's own environment, handed to posix_spawn so the child qnsim sees the same variables as
// the test.
extern char **environ;

namespace {

using qnsimtest::PtyClient;

// Runs the built qnsim with the given arguments, with its standard output and error each on a pipe
// that the test reads. The destructor kills and reaps a child that is still running, so a failed
// assertion never leaves one behind.
class Child {
public:
    explicit Child(const QStringList &args)
    {
        int out[2], err[2];
        // Both pipes are close-on-exec, so the child keeps only the copies that dup2 puts on
        // descriptors 1 and 2, because dup2 clears the flag. If either pipe fails, the constructor
        // returns with fPid still -1, and started() reports false.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        // argv[0] is the binary's path, then each argument as UTF-8. storage must outlive the
        // spawn, because argv points into its buffers.
        QList<QByteArray> storage{QByteArray(QN_QNSIM_PATH)};
        for (const QString &a : args)
            storage << a.toUtf8();
        std::vector<char *> argv;
        for (QByteArray &s : storage)
            argv.push_back(s.data());
        // posix_spawn needs argv to end with a null pointer.
        argv.push_back(nullptr);
        if (::posix_spawn(&fPid, QN_QNSIM_PATH, &fa, nullptr, argv.data(), environ) != 0)
            fPid = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        ::close(err[1]);
        // The parent closed its write ends just above, so once the child exits, reads on fOut and
        // fErr see end of file instead of waiting.
        fOut = out[0];
        fErr = err[0];
    }
    ~Child()
    {
        // waitExit sets fPid to -1 after reaping, so a child that has already ended is not
        // signalled or waited for again.
        if (fPid > 0) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
        ::close(fOut);
        ::close(fErr);
    }

    // One line of standard output (without the newline); empty on timeout or end.
    QByteArray readLine(int timeoutMs = 5000)
    {
        // One deadline covers every read in the loop, so several partial reads together wait at
        // most timeoutMs. Bytes after the newline stay in fBuffer for the next call.
        QDeadlineTimer deadline(timeoutMs);
        while (!fBuffer.contains('\n')) {
            pollfd p{fOut, POLLIN, 0};
            if (::poll(&p, 1, int(deadline.remainingTime())) <= 0)
                return {};
            char buf[256];
            const ssize_t n = ::read(fOut, buf, sizeof buf);
            // End of file or a read error gives a default-constructed (null) array, which
            // HelpDescribesFaultRules uses to stop reading.
            if (n <= 0)
                return {};
            fBuffer.append(buf, int(n));
        }
        // The newline itself is dropped, both from the line that is returned and from the buffer.
        const int nl = int(fBuffer.indexOf('\n'));
        const QByteArray line = fBuffer.left(nl);
        fBuffer.remove(0, nl + 1);
        return line;
    }

    // Waits for the exit (bounded by a pidfd poll) and returns the exit code, -1 on timeout or signal.
    int waitExit(int timeoutMs = 5000)
    {
        // waitpid has no timeout. A pidfd becomes readable when the process exits, so polling it
        // bounds the wait. If pidfd_open fails, the code falls through to a waitpid without a
        // bound.
        const int pidfd = int(::syscall(SYS_pidfd_open, fPid, 0));
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            const int r = ::poll(&p, 1, timeoutMs);
            ::close(pidfd);
            // On a timeout fPid stays set, so the destructor still kills the child.
            if (r <= 0)
                return -1;
        }
        int status = 0;
        if (::waitpid(fPid, &status, 0) != fPid)
            return -1;
        fPid = -1;
        // A child ended by a signal is reported as -1, the same as a timeout.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Collects standard error until end of file, or until a second passes with nothing new. After
    // the child has exited, this returns as soon as the pipe is drained.
    QByteArray readAllErr()
    {
        QByteArray all;
        char buf[1024];
        for (;;) {
            pollfd p{fErr, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            const ssize_t n = ::read(fErr, buf, sizeof buf);
            if (n <= 0)
                break;
            all.append(buf, int(n));
        }
        return all;
    }

    void signal(int sig) { ::kill(fPid, sig); }
    bool started() const { return fPid > 0; }

private:
    pid_t fPid = -1;
    int fOut = -1, fErr = -1;
    // Output already read past the last line that readLine returned.
    QByteArray fBuffer;
};

const QString kItems = QStringLiteral(QN_TEST_DATA "/qnsim/items.csv");

} // namespace

// The first line printed is the pseudo-terminal path, and --link makes a symlink to it. After
// SIGTERM the program must exit 0, remove the link, and write the items and the uploaded logo to
// the --save paths.
TEST(SimProgram, ServesTheLineAndSavesOnTermination)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ecr"));
    const QString saved = dir.filePath(QStringLiteral("saved.csv"));
    const QString logo = dir.filePath(QStringLiteral("logo.bmp"));
    Child sim({"--items", kItems, "--save-items", saved, "--link", link, "--logo",
               QStringLiteral(QN_TEST_DATA "/../../demo/logo.bmp"), "--save-logo", logo, "--verbose"});
    ASSERT_TRUE(sim.started());
    const QByteArray path = sim.readLine();
    ASSERT_TRUE(path.startsWith("/dev/pts/")) << path.constData();
    EXPECT_EQ(QFile::symLinkTarget(link), QString::fromLocal8Bit(path));

    PtyClient pc(link);
    ASSERT_TRUE(pc.isOpen());
    auto a = pc.exchange(0x20, 107, "R\t12\t");
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_TRUE(a.data.endsWith("\t\x80\xE0\xEA \xF7\xEE\xEA\xEE\xEB\xE0\xE4\xE0\t")); // Ђак чоколада
    EXPECT_EQ(pc.exchange(0x21, 107,
                          "P\t50\t\xC0\t1\t0\t9.90\t\t0.000\t0\t\t\t\t\t\xDD"
                          "aj\t")
                  .data,
              QByteArray("0\t"));
    // The logo given at start is served; a tiny upload (a 1 x 1 BMP) replaces it.
    EXPECT_EQ(pc.exchange(0x26, 121, "00000\t0\t").data, QByteArray("0\t5822\t"));
    // 58 bytes are the 14-byte BMP file header, the 40-byte info header whose size sits at offset
    // 14, and one pixel row padded to 4 bytes. Offsets 18 and 22 hold the width and the height.
    QByteArray bmp(58, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;
    bmp[18] = 1;
    bmp[22] = 1;
    // The upload takes four steps in order: START, the Base64 data, STOPP, then UPDATE. The file
    // saved on exit must equal bmp byte for byte.
    EXPECT_EQ(pc.exchange(0x22, 202, "START\t").data, QByteArray("0\t"));
    EXPECT_TRUE(pc.exchange(0x23, 202, bmp.toBase64() + '\t').data.startsWith("0\t"));
    EXPECT_TRUE(pc.exchange(0x24, 202, "STOPP\t").data.startsWith("0\t"));
    EXPECT_EQ(pc.exchange(0x25, 202, "UPDATE\t").data, QByteArray("0\t"));

    sim.signal(SIGTERM);
    EXPECT_EQ(sim.waitExit(), 0);
    EXPECT_FALSE(QFile::exists(link));

    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A UTF-8 byte order mark must open the saved file.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString csv = QString::fromUtf8(bytes);
    EXPECT_EQ(csv.count(QStringLiteral("\r\n")), 5); // header and four articles
    EXPECT_TRUE(csv.contains(QString::fromUtf16(u"\"50\";\"Čaj\";\"А\";\"1\";\"0\";\"9.90\";\"0\";")));
    EXPECT_TRUE(csv.contains(QString::fromUtf16(u"\"12\";\"Ђак чоколада\";")));

    QFile stored(logo);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), bmp);

    // Read only after the exit, so the whole verbose log is there. Tabs in the command are logged
    // as the escape \t.
    const QByteArray log = sim.readAllErr();
    EXPECT_TRUE(log.contains("cmd 107 \"R\\t12\\t\"")) << log.constData();
}

TEST(SimProgram, TcpLinePrintsItsAddress)
{
    Child sim({"--tcp", "0", "--protocol", "1"});
    const QByteArray address = sim.readLine();
    EXPECT_TRUE(address.startsWith("127.0.0.1:")) << address.constData();
    EXPECT_GT(address.mid(10).toInt(), 0);
    // SIGINT ends the program as cleanly as SIGTERM.
    sim.signal(SIGINT);
    EXPECT_EQ(sim.waitExit(), 0);
}

TEST(SimProgram, ServesASerialDevice)
{
    // A pseudo-terminal's slave stands in for the serial device; the test
    // plays the PC on the master side.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // grantpt and unlockpt must succeed before the slave named by ptsname can be opened by qnsim.
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    Child sim({"--device", device, "--baud", "9600"});
    EXPECT_EQ(sim.readLine(), device.toLocal8Bit());
    const QByteArray req = qnsimtest::request(0x20, 90, "\t");
    // Bytes written on the master arrive at qnsim as input on the slave device.
    ASSERT_EQ(::write(master, req.constData(), req.size()), req.size());
    QByteArray got;
    QDeadlineTimer deadline(3000);
    // Reads until the answer's last byte is \x03, or until the 3 s deadline passes with the answer
    // incomplete.
    while (!got.endsWith('\x03')) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, int(deadline.remainingTime())) <= 0)
            break;
        char buf[512];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, int(n));
    }
    const auto a = qnsimtest::parseAnswer(got);
    EXPECT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_TRUE(a.data.startsWith("0\tVR-71QN\t"));
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.waitExit(), 0);
    ::close(master);
}

TEST(SimProgram, CommandLineMistakesAndStartFailures)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("header\r\n\"1\";\"ok\";\r\n\"0\";\"zero\";\r\n");
    f.close();
    struct Case {
        QStringList args;
        int exitCode;
        const char *mention;
    } cases[] = {
        {{"--protocol", "3"}, 2, "--protocol"},
        {{"--fault", "cmd=107"}, 2, "no action"},
        {{"--fault", "bogus"}, 2, "bogus"},
        {{"--tcp", "x"}, 2, "--tcp"},
        {{"--baud-emulation", "-5"}, 2, "--baud-emulation"},
        {{"--no-such-option"}, 2, "no-such-option"},
        {{"--device", "/dev/null", "--tcp", "0"}, 2, "exclude"},
        {{"--link", "/tmp/x", "--tcp", "0"}, 2, "--link"},
        {{"stray"}, 2, "stray"},
        {{"--items", dir.filePath(QStringLiteral("missing.csv"))}, 1, "missing.csv"},
        {{"--items", bad}, 1, "line 3"},
        {{"--device", dir.filePath(QStringLiteral("no-tty"))}, 1, "no-tty"},
        {{"--logo", dir.filePath(QStringLiteral("no-logo.bmp"))}, 1, "no-logo.bmp"},
        {{"--device", bad}, 1, "not a serial device"},
        {{"--device", "/dev/null", "--baud", "12345"}, 1, "baud"},
        {{"--link", dir.filePath(QStringLiteral("no/such/dir/ecr"))}, 1, "cannot link"},
    };
    // Exit code 2 for command-line mistakes and 1 for failures while starting. Either way standard
    // error must name the cause.
    for (const Case &c : cases) {
        Child sim(c.args);
        // waitExit comes first, so readAllErr then stops at end of file instead of waiting a
        // second for silence.
        EXPECT_EQ(sim.waitExit(), c.exitCode) << c.args.join(' ').toStdString();
        const QByteArray err = sim.readAllErr();
        EXPECT_TRUE(err.contains(c.mention)) << c.args.join(' ').toStdString() << ": " << err.constData();
    }
}

TEST(SimProgram, HelpDescribesFaultRules)
{
    Child sim({"--help"});
    QByteArray all;
    // readLine returns a null array at end of output, which ends the loop. An empty line inside
    // the help is kept.
    for (QByteArray line = sim.readLine(); !line.isNull(); line = sim.readLine())
        all += line + '\n';
    EXPECT_EQ(sim.waitExit(), 0);
    for (const char *word : {"--fault", "--items", "--save-items", "--link", "badsum", "drop", "times=N"})
        EXPECT_TRUE(all.contains(word)) << word;
}
