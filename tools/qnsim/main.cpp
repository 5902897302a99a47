// qnsim: a virtual VR-71QN cash register on a pseudo-terminal, a serial
// device or TCP, for trying the service tool without hardware.
#include "qnsim/SimServer.h"
#include "qnsim/SimSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace qnsim;

namespace {

// Text shown by --help above the option list; its line breaks are written in by hand, so any line
// added here must keep to the same width.
const char kDescription[] = "Virtual VR-71QN cash register.\n"
                            "\n"
                            "It listens on a new pseudo-terminal by default and prints where to connect as\n"
                            "the first line of its output (the slave path, the device, or 127.0.0.1:PORT).\n"
                            "After a 'drop' fault the pseudo-terminal is replaced and the new path is\n"
                            "printed as a further line; --link keeps a fixed name pointing at it.\n"
                            "It runs until interrupted (Ctrl+C, SIGTERM).\n"
                            "\n"
                            "Commands: 74 status, 90 identification, 107 articles (F, L, R, P, D),\n"
                            "202 logo upload, 121 logo download, 115 logo rows, 255 device variables.\n"
                            "\n"
                            "Fault rule (--fault, repeatable): comma-separated terms.\n"
                            "  when:    cmd=N  req=N (N-th request, 1 = first)  sub=TEXT (first field)\n"
                            "  count:   skip=N (pass the first N matches)  times=N (act N times; default always)\n"
                            "  what:    nak | silent | syn=N | delay=MS | badsum | badseq | drop\n"
                            "           status=B.b (byte B bit b) | status=B:0xMM (mask) | code=N\n"
                            "           busy[=MS] (SYN without end) | trickle[=MS] (stray bytes without end)\n"
                            "           deaf (stop reading the line) | mangle (every answer field malformed)\n"
                            "  example: --fault cmd=107,sub=R,skip=2,times=1,code=-111003\n"
                            "           --fault req=1,syn=20,delay=2000\n";

// Reports a command-line mistake on stderr along with a pointer to --help. It returns exit status
// 2 so main can return it directly, which keeps these mistakes apart from start and save failures,
// which end with 1.
int usage(const QString &message)
{
    std::fprintf(stderr, "qnsim: %s\nTry 'qnsim --help'.\n", message.toLocal8Bit().constData());
    return 2;
}

} // namespace

// Checks every option before anything is opened, so a bad command line exits with 2 and leaves no
// pseudo-terminal, socket or link behind. It then starts the server, prints its address, runs
// until a termination signal stops the loop, and optionally saves the articles.
int main(int argc, char *argv[])
{
    // The application object has to exist before app.arguments() is read below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qnsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QN_VERSION));

    QCommandLineParser p;
    p.setApplicationDescription(QString::fromLatin1(kDescription));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption protocolOpt(QStringLiteral("protocol"),
                                         QStringLiteral("Packet format 1 or 2 (default 2)."), QStringLiteral("1|2"),
                                         QStringLiteral("2"));
    const QCommandLineOption linkOpt(QStringLiteral("link"),
                                     QStringLiteral("Keep a symbolic link PATH to the pseudo-terminal."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption deviceOpt(QStringLiteral("device"),
                                       QStringLiteral("Listen on a real serial device instead of a pseudo-terminal."),
                                       QStringLiteral("DEVICE"));
    const QCommandLineOption baudOpt(QStringLiteral("baud"), QStringLiteral("Speed of --device (default 115200)."),
                                     QStringLiteral("N"), QStringLiteral("115200"));
    const QCommandLineOption tcpOpt(QStringLiteral("tcp"),
                                    QStringLiteral("Listen on TCP PORT of 127.0.0.1, or of the address given as "
                                                   "ADDRESS:PORT or [IPv6 address]:PORT (port 0 picks a free port)."),
                                    QStringLiteral("[ADDRESS:]PORT"));
    const QCommandLineOption emuOpt(
        QStringLiteral("baud-emulation"),
        QStringLiteral("Emulate an N baud line both ways, ten bit times a byte (default off)."), QStringLiteral("N"),
        QStringLiteral("0"));
    const QCommandLineOption itemsOpt(QStringLiteral("items"),
                                      QStringLiteral("Load articles from an export-layout CSV file at start."),
                                      QStringLiteral("FILE.csv"));
    const QCommandLineOption saveOpt(QStringLiteral("save-items"),
                                     QStringLiteral("Write the articles to FILE.csv (export layout) on exit."),
                                     QStringLiteral("FILE.csv"));
    const QCommandLineOption logoOpt(QStringLiteral("logo"), QStringLiteral("Logo stored in the register at start."),
                                     QStringLiteral("FILE.bmp"));
    const QCommandLineOption saveLogoOpt(QStringLiteral("save-logo"),
                                         QStringLiteral("Write every logo uploaded to the register to FILE.bmp."),
                                         QStringLiteral("FILE.bmp"));
    const QCommandLineOption faultOpt(QStringLiteral("fault"),
                                      QStringLiteral("Inject a fault (rule syntax above); repeatable."),
                                      QStringLiteral("RULE"));
    const QCommandLineOption verboseOpt(QStringLiteral("verbose"),
                                        QStringLiteral("Log every request and its answer on stderr."));
    p.addOptions({protocolOpt, linkOpt, deviceOpt, baudOpt, tcpOpt, emuOpt, itemsOpt, saveOpt, logoOpt, saveLogoOpt,
                  faultOpt, verboseOpt});
    // parse() fails on unknown options and on options that are missing their value; errorText()
    // names the problem.
    if (!p.parse(app.arguments()))
        return usage(p.errorText());
    // showHelp() and showVersion() exit the process themselves, so nothing after them runs.
    if (p.isSet(QStringLiteral("help")))
        p.showHelp(0);
    if (p.isSet(QStringLiteral("version")))
        p.showVersion();
    if (!p.positionalArguments().isEmpty())
        return usage(QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first()));

    TSimConfig cfg;
    // The default value "2" means this is never empty. "2" leaves cfg.protocol as TSimConfig sets
    // it, and only "1" changes it.
    const QString protocol = p.value(protocolOpt);
    if (protocol == QLatin1String("1"))
        cfg.protocol = Protocol::Type1;
    else if (protocol != QLatin1String("2"))
        return usage(QStringLiteral("--protocol must be 1 or 2"));
    // The two checks below reject impossible combinations before any value is parsed: a single
    // line type, and --link only for the pseudo-terminal.
    if (p.isSet(deviceOpt) && p.isSet(tcpOpt))
        return usage(QStringLiteral("--device and --tcp exclude each other"));
    if (p.isSet(linkOpt) && (p.isSet(deviceOpt) || p.isSet(tcpOpt)))
        return usage(QStringLiteral("--link applies to the pseudo-terminal only"));
    bool ok = false;
    if (p.isSet(deviceOpt)) {
        cfg.line = TSimConfig::Line::Serial;
        cfg.device = p.value(deviceOpt);
        // baudOpt defaults to "115200", so without --baud this parses that number. It is only read
        // when --device is given.
        cfg.baud = p.value(baudOpt).toInt(&ok);
        // Rejects non-numbers as well as values like "0" and "-9600".
        if (!ok || cfg.baud <= 0)
            return usage(QStringLiteral("--baud needs a positive number"));
    } else if (p.isSet(tcpOpt)) {
        cfg.line = TSimConfig::Line::Tcp;
        QString value = p.value(tcpOpt);
        // The last colon is taken because an IPv6 address contains colons of its own. For example,
        // "[::1]:5000" splits into host "[::1]", stripped to "::1", and port "5000". "5000" has no
        // colon, so cfg.tcpHost stays as TSimConfig sets it.
        const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            QString host = value.left(colon);
            // "::1:5000" has no brackets, so its host "::1" still contains a colon and is refused
            // here, because the place where the port begins would be ambiguous.
            if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
                host = host.mid(1, host.size() - 2);
            else if (host.contains(QLatin1Char(':')))
                return usage(QStringLiteral("--tcp: an IPv6 address goes in brackets, as in [::1]:PORT"));
            // Catches ":5000" and "[]:5000".
            if (host.isEmpty())
                return usage(QStringLiteral("--tcp: empty address in %1").arg(value));
            cfg.tcpHost = host;
            value = value.mid(colon + 1);
        }
        // toUInt fails on text such as "abc" or an empty port in "host:". Values above 65535, such
        // as "70000", fail the range test. Port 0 is allowed.
        const uint port = value.toUInt(&ok);
        if (!ok || port > 65535)
            return usage(QStringLiteral("--tcp needs a port from 0 to 65535"));
        cfg.tcpPort = quint16(port);
    }
    // This is empty when --link is absent, since the option has no default. Combinations with
    // --device or --tcp were already refused.
    cfg.linkPath = p.value(linkOpt);
    // emuOpt defaults to "0", so it parses even when not given. It applies to every line type, and
    // negative values are rejected.
    cfg.baudEmulation = p.value(emuOpt).toInt(&ok);
    if (!ok || cfg.baudEmulation < 0)
        return usage(QStringLiteral("--baud-emulation needs a number (0 = off)"));
    cfg.logoFile = p.value(logoOpt);
    cfg.saveLogoFile = p.value(saveLogoOpt);
    cfg.verbose = p.isSet(verboseOpt);
    // Rules are parsed in the order they were given and kept in that order in cfg.faults. The
    // first rule that fails to parse ends the program with the message it filled in.
    for (const QString &rule : p.values(faultOpt)) {
        QString error;
        const auto fault = TSimFault::parse(rule, &error);
        if (!fault)
            return usage(error);
        cfg.faults.append(*fault);
    }

    cfg.itemsFile = p.value(itemsOpt);
    // The server is built only after the whole configuration has been checked. A failing start()
    // exits with 1 before any signal handlers are installed or any address is printed.
    TSimServer server(cfg);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "qnsim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // Handlers first: whoever reads the address may signal at once.
    stopOnTerminationSignals(server);
    // The first stdout line is the address a client needs. It is flushed at once, because stdout
    // is fully buffered when it is a pipe, and a reader waiting on that line would otherwise
    // stall.
    std::printf("%s\n", server.address().toLocal8Bit().constData());
    std::fflush(stdout);
    // Each later address change, such as a replacement pseudo-terminal, comes out as another
    // flushed line, so a reader can follow it the same way it read the first one.
    server.setAddressListener([](const QString &address) {
        std::printf("%s\n", address.toLocal8Bit().constData());
        std::fflush(stdout);
    });
    // Blocks until the loop is stopped; the handler installed above does this on SIGINT, SIGTERM
    // or SIGHUP.
    server.run();

    // Articles are written only after run() returns, so the file holds their state at the moment
    // the loop stopped.
    if (p.isSet(saveOpt)) {
        bool saved = false;
        // The device is reached through withDevice, and the result is copied out through the
        // captured flag. error is reused here, because start() did not fill it in when it
        // succeeded.
        server.withDevice([&](TSimDevice &d) { saved = d.articles().saveCsv(p.value(saveOpt), &error); });
        // A failed save still exits with 1 even though the simulation itself ran normally.
        if (!saved) {
            std::fprintf(stderr, "qnsim: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
    }
    // Exits with 0 when the server ran and, if --save-items was given, the CSV was written.
    return 0;
}
