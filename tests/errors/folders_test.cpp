// The container's settings objects: folders, folder access checks and the log
// file settings, and the names derived from the executable.
#include "ErrorsTestSupport.h"

#include "errors/ErrorFolders.h"
#include "errors/TErrContainer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

TEST(Folders, PathDelimiterIsEnsuredOnce)
{
    // A '/' is appended only when it is missing, and a relative path is accepted.
    EXPECT_EQ(TFolders::check_ForPathDelimiter(QStringLiteral("/tmp/Logs")), QStringLiteral("/tmp/Logs/"));
    EXPECT_EQ(TFolders::check_ForPathDelimiter(QStringLiteral("/tmp/Logs/")), QStringLiteral("/tmp/Logs/"));
    EXPECT_EQ(TFolders::check_ForPathDelimiter(QStringLiteral("Logs")), QStringLiteral("Logs/"));
    // An empty path is refused with an exception, not turned into "/".
    EXPECT_THROW(TFolders::check_ForPathDelimiter(QString()), EFDException);
}

TEST(Folders, NoPlaceholderUnderTheSharedTempFolderAndSettersAddTheDelimiter)
{
    // Until the environment names them, the folders are unknown: a fixed
    // folder under /tmp could be created first by another user.
    TFolders a;
    for (const QString &f : {a.Log(), a.AppData(), a.RealApp(), a.Personal()})
        EXPECT_TRUE(f.isEmpty()) << f.toStdString();

    TFolders b;
    b.setLog(QStringLiteral("/l"));
    b.setAppData(QStringLiteral("/a/"));
    b.setRealApp(QStringLiteral("/r"));
    b.setPersonal(QStringLiteral("/p"));
    // Assign copies all four folders; the setters above have already added the missing delimiters.
    a.Assign(b);
    EXPECT_EQ(a.Log(), QStringLiteral("/l/"));
    EXPECT_EQ(a.AppData(), QStringLiteral("/a/"));
    EXPECT_EQ(a.RealApp(), QStringLiteral("/r/"));
    EXPECT_EQ(a.Personal(), QStringLiteral("/p/"));
    // Assigning a default TFolders empties the folders again.
    a.Assign(TFolders());
    EXPECT_TRUE(a.Log().isEmpty());
}

// Looks up the current user's password entry and returns its home folder with cleanPath applied.
// The result is empty if the lookup fails or the entry has no folder.
QString passwordDatabaseHome()
{
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_dir ? QDir::cleanPath(QFile::decodeName(entry->pw_dir)) : QString();
}

// With APPDATA, XDG_DATA_HOME, HOME and USERPROFILE all unset, the home folder comes from the
// password entry. A relative XDG_DATA_HOME is ignored in favour of that home's ".local/share".
TEST(ContainerFolders, WithoutHomeTheUsersHomeComesFromThePasswordDatabase)
{
    const QString home = passwordDatabaseHome();
    ASSERT_FALSE(home.isEmpty());
    QTemporaryDir tmp;
    struct Case {
        const char *appData, *xdgDataHome;
        QString expectAppData;
    };
    const Case cases[] = {
        {nullptr, nullptr, home + QStringLiteral("/.local/share/")},
        {nullptr, "relative/data", home + QStringLiteral("/.local/share/")},
        {nullptr, "XDG", tmp.filePath(QStringLiteral("XDG/"))},
        {"AD", nullptr, tmp.filePath(QStringLiteral("AD/"))},
    };
    for (const Case &c : cases) {
        EnvGuard env;
        for (const char *name : {"APPDATA", "XDG_DATA_HOME", "HOME", "USERPROFILE"})
            env.set(name, nullptr);
        // Values starting with "relative" stay relative; any other value is made absolute under
        // the temporary directory.
        auto inTmp = [&](const char *v) {
            return QString::fromUtf8(v).startsWith(QLatin1String("relative")) ? QString::fromUtf8(v)
                                                                              : tmp.filePath(QString::fromUtf8(v));
        };
        if (c.appData)
            env.set("APPDATA", inTmp(c.appData));
        if (c.xdgDataHome)
            env.set("XDG_DATA_HOME", inTmp(c.xdgDataHome));
        TErrContainer cont;
        SCOPED_TRACE(c.expectAppData.toStdString());
        EXPECT_TRUE(cont.init_Folders());
        EXPECT_EQ(cont.Folders()->AppData(), c.expectAppData);
        // Personal falls back to the password-entry home as well, with a trailing '/'.
        EXPECT_EQ(cont.Folders()->Personal(), home + u'/');
        EXPECT_EQ(cont.Folders()->Log(), c.expectAppData + QStringLiteral("Log/tests_errors/"));
        EXPECT_FALSE(cont.Folders()->Log().startsWith(QDir::tempPath() + QStringLiteral("/Velmar")));
    }
}

// With every folder empty, the overall check passes, but the log folder is not accessible.
TEST(ContainerFolders, WithoutAnyFolderNoLogIsWritten)
{
    QTemporaryDir tmp;
    EnvGuard env;
    env.set("APPDATA", tmp.path());
    TErrContainer cont;
    cont.Folders()->Assign(TFolders()); // no folder known
    EXPECT_TRUE(cont.check_FoldersForAccess());
    EXPECT_FALSE(cont.AccessTo()->LogFolder());
    // With no accessible log folder, log_Message and create_LogFile both return false.
    EXPECT_FALSE(cont.log_Message(QStringLiteral("nowhere to go")));
    EXPECT_FALSE(cont.create_LogFile(true));
    cont.LogFile()->setLogErrors(true);
    // With LogErrors on, the code setter writes at once; the refused write raises nothing, and the
    // code is still stored.
    cont.setLastErrorCode(-1); // logged at once: refused quietly
    EXPECT_EQ(cont.LastErrorCode(), -1);
}

// A symbolic link at the log file's path, pointing to a file outside the log folder, makes
// log_Message throw an exception naming the path. The linked file keeps its bytes.
TEST(ContainerFolders, APlantedLinkInTheLogFolderIsNotWrittenThrough)
{
    QTemporaryDir tmp, elsewhere;
    EnvGuard env;
    env.set("APPDATA", tmp.path());
    TErrContainer cont;
    ASSERT_TRUE(QDir().mkpath(cont.Folders()->Log()));
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    writeBytes(victim, "someone else's file\r\n");
    const QString log = cont.Folders()->Log() + cont.LogFile()->FileName();
    ASSERT_TRUE(QFile::link(victim, log));
    try {
        cont.log_Message(QStringLiteral("a line"));
        ADD_FAILURE() << "the link was written through";
    } catch (const EFDException &e) {
        EXPECT_TRUE(e.message().contains(log)) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("symbolic link"))) << e.what();
    }
    EXPECT_EQ(readBytes(victim), QByteArray("someone else's file\r\n"));
}

// If the executable's folder has a "Settings" subfolder, that subfolder serves as both the
// settings and the data folder. Otherwise, XDG_CONFIG_HOME and XDG_DATA_HOME are used, then HOME's
// ".config" and ".local/share", then the password-entry home, each with the tool's folder name
// appended.
TEST(ToolFiles, SettingsAndDataFoldersOfTheTool)
{
    const QString home = passwordDatabaseHome();
    QTemporaryDir tmp;
    const QString portableExe = tmp.filePath(QStringLiteral("portable"));
    const QString plainExe = tmp.filePath(QStringLiteral("installed"));
    QDir().mkpath(portableExe + QStringLiteral("/Settings"));
    QDir().mkpath(plainExe);
    const QString t = tmp.path();
    struct Case {
        QString exe;
        const char *xdgConfig, *xdgData, *home; // relative to tmp; nullptr unset
        QString settings, data;
    };
    const Case cases[] = {
        {portableExe, "c", "d", "h", portableExe + QStringLiteral("/Settings"),
         portableExe + QStringLiteral("/Settings")},
        {plainExe, "c", "d", "h", t + QStringLiteral("/c/qn-import-tool"), t + QStringLiteral("/d/qn-import-tool")},
        {plainExe, nullptr, nullptr, "h", t + QStringLiteral("/h/.config/qn-import-tool"),
         t + QStringLiteral("/h/.local/share/qn-import-tool")},
        {plainExe, nullptr, nullptr, nullptr, home + QStringLiteral("/.config/qn-import-tool"),
         home + QStringLiteral("/.local/share/qn-import-tool")},
    };
    for (const Case &c : cases) {
        EnvGuard env;
        // APPDATA is unset in every case, so only the XDG variables and HOME decide the result.
        env.set("APPDATA", nullptr);
        // A null value unsets the variable; any other value is made absolute under the temporary
        // directory.
        auto setVar = [&](const char *name, const char *v) {
            if (v)
                env.set(name, t + u'/' + QString::fromUtf8(v));
            else
                env.set(name, nullptr);
        };
        setVar("XDG_CONFIG_HOME", c.xdgConfig);
        setVar("XDG_DATA_HOME", c.xdgData);
        setVar("HOME", c.home);
        SCOPED_TRACE(c.settings.toStdString());
        EXPECT_EQ(qn::errors::toolFilesFolder(qn::errors::TToolFiles::Settings, c.exe), c.settings);
        EXPECT_EQ(qn::errors::toolFilesFolder(qn::errors::TToolFiles::Data, c.exe), c.data);
        // None of them is the current folder.
        EXPECT_FALSE(c.settings.startsWith(QDir::currentPath() + QStringLiteral("/Settings")));
    }
}

struct ExeNameCase {
    const char *exe;
    const char *application; // log folder name
    const char *logFile;     // TLogFile default
    const char *initLogFile; // after the container's init_LogFile
};

// applicationNameOf drops a ".exe" ending in any letter case and turns spaces into '_'.
// logFileNameOf appends "_log.txt" to the same base, keeping the spaces unless its second argument
// is true.
TEST(ExecutableNames, GiveTheLogFolderAndFileNames)
{
    const ExeNameCase cases[] = {
        {"Shop tool.exe", "Shop_tool", "Shop tool_log.txt", "Shop_tool_log.txt"},
        {"TOOL.EXE", "TOOL", "TOOL_log.txt", "TOOL_log.txt"},
        {"a b c.Exe", "a_b_c", "a b c_log.txt", "a_b_c_log.txt"},
        {"qnctl", "qnctl", "qnctl_log.txt", "qnctl_log.txt"}, // no extension: the suffix is appended
        {"qn-import-tool", "qn-import-tool", "qn-import-tool_log.txt", "qn-import-tool_log.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exe);
        const QString exe = QString::fromUtf8(c.exe);
        EXPECT_EQ(qn::errors::applicationNameOf(exe), QString::fromUtf8(c.application));
        EXPECT_EQ(qn::errors::logFileNameOf(exe), QString::fromUtf8(c.logFile));
        EXPECT_EQ(qn::errors::logFileNameOf(exe, true), QString::fromUtf8(c.initLogFile));
    }
}

TEST(LogFileSettings, DefaultsFollowTheExecutable)
{
    TLogFile f;
    EXPECT_EQ(f.FileName(), qn::errors::logFileNameOf(qn::errors::executableFileName()));
    EXPECT_EQ(f.FileName(), QStringLiteral("tests_errors_log.txt"));
    EXPECT_FALSE(f.LogErrors());
    EXPECT_EQ(f.FileFormat(), TLogFileFormats::txt);
    EXPECT_EQ(f.RowsCountLimitation(), 2048);
    EXPECT_EQ(f.CodePage(), 1251u);
    EXPECT_TRUE(f.AppendFile());
}

TEST(LogFileSettings, NegativeRowLimitMeansNoLimit)
{
    TLogFile f;
    // A negative limit is stored as 0, which means no limit; other values are kept as given.
    for (const auto &[given, stored] : {std::pair{-5, 0}, {0, 0}, {3, 3}, {2048, 2048}}) {
        f.setRowsCountLimitation(given);
        EXPECT_EQ(f.RowsCountLimitation(), stored) << given;
    }
}

TEST(LogFileSettings, FormatSwitchKeepsTheExtensionInStep)
{
    struct Case {
        const char *name;
        TLogFileFormats format;
        const char *expected;
    };
    // The extension changes only when the name has the other format's lowercase extension. An
    // uppercase or missing extension, or a switch to the same format, leaves the name as it is.
    const Case cases[] = {
        {"a.txt", TLogFileFormats::csv, "a.csv"},
        {"a.TXT", TLogFileFormats::csv, "a.TXT"},         // the presence test is case-sensitive
        {"a.txt.TXT", TLogFileFormats::csv, "a.csv.csv"}, // ... the replacement is not
        {"b.csv", TLogFileFormats::txt, "b.txt"},
        {"b.CSV", TLogFileFormats::txt, "b.CSV"},
        {"b.csv", TLogFileFormats::csv, "b.csv"},
        {"log", TLogFileFormats::csv, "log"},
    };
    for (const auto &c : cases) {
        TLogFile f;
        f.setFileName(QString::fromUtf8(c.name));
        f.setFileFormat(c.format);
        EXPECT_EQ(f.FileName(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(f.FileFormat(), c.format);
    }

    TLogFile f;
    // Switching back and forth between formats restores the original name.
    f.setFileName(QStringLiteral("Shop_tool_log.txt"));
    f.setFileFormat(TLogFileFormats::csv);
    EXPECT_EQ(f.FileName(), QStringLiteral("Shop_tool_log.csv"));
    f.setFileFormat(TLogFileFormats::txt);
    EXPECT_EQ(f.FileName(), QStringLiteral("Shop_tool_log.txt"));
}

TEST(LogFileSettings, AssignCopiesEverySettingWithoutTheSetters)
{
    TLogFile source;
    source.setFileFormat(TLogFileFormats::csv);
    source.setFileName(QStringLiteral("x.txt")); // a csv format with a .txt name stays as it is
    source.setLogErrors(true);
    source.setRowsCountLimitation(7);
    source.setCodePage(1250);
    source.setAppendFile(false);
    TLogFile target;
    // Assign copies the stored values directly, so the extension adjustment that setFileFormat
    // makes is not run again on the copied name.
    target.Assign(source);
    EXPECT_EQ(target.FileName(), QStringLiteral("x.txt"));
    EXPECT_EQ(target.FileFormat(), TLogFileFormats::csv);
    EXPECT_TRUE(target.LogErrors());
    EXPECT_EQ(target.RowsCountLimitation(), 7);
    EXPECT_EQ(target.CodePage(), 1250u);
    EXPECT_FALSE(target.AppendFile());
}

class FolderAccess : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Builds a path under the temporary directory, with a trailing '/' as check_AccessToFolder
    // receives it elsewhere.
    QString folder(const char *name) const { return tmp.path() + u'/' + QString::fromUtf8(name) + u'/'; }
};

TEST_F(FolderAccess, WritableFolderPassesAndKeepsNoTestFile)
{
    ASSERT_TRUE(tmp.isValid());
    // The check writes a probe file and removes it, so the directory is empty afterwards.
    EXPECT_TRUE(TAccessTo::check_AccessToFolder(tmp.path() + u'/'));
    EXPECT_TRUE(entriesOf(tmp.path()).isEmpty());
}

TEST_F(FolderAccess, MissingFoldersAreCreated)
{
    const QString nested = folder("a/b/c");
    // Every missing level of a nested path is created, and no probe file is left in it.
    EXPECT_TRUE(TAccessTo::check_AccessToFolder(nested));
    EXPECT_TRUE(QDir(nested).exists());
    EXPECT_TRUE(entriesOf(nested).isEmpty());
}

TEST_F(FolderAccess, AUsersTestFileIsLeftAlone)
{
    writeBytes(folder("f") + QStringLiteral("test.txt"), "mine\r\n");
    // A file named like the probe that already existed is neither overwritten nor deleted by the
    // check.
    EXPECT_TRUE(TAccessTo::check_AccessToFolder(folder("f")));
    EXPECT_EQ(entriesOf(folder("f")), QStringList{QStringLiteral("test.txt")});
    EXPECT_EQ(readBytes(folder("f") + QStringLiteral("test.txt")), QByteArray("mine\r\n"));
}

TEST_F(FolderAccess, FolderThatCannotBeCreatedFails)
{
    writeBytes(tmp.path() + QStringLiteral("/plain"), "x");
    // The check fails for a path under a plain file, for a path that is itself a file, and for an
    // empty path.
    EXPECT_FALSE(TAccessTo::check_AccessToFolder(tmp.path() + QStringLiteral("/plain/sub/")));
    EXPECT_FALSE(TAccessTo::check_AccessToFolder(tmp.path() + QStringLiteral("/plain/")));
    EXPECT_FALSE(TAccessTo::check_AccessToFolder(QString()));
}

TEST_F(FolderAccess, CheckSetsOnlyTheFlagOfItsTarget)
{
    writeBytes(tmp.path() + QStringLiteral("/plain"), "x");
    const QString bad = tmp.path() + QStringLiteral("/plain/sub/");
    const TFolderTargetType types[] = {ftt_Log, ftt_AppData, ftt_RealApp, ftt_Personal};
    for (TFolderTargetType type : types) {
        SCOPED_TRACE(int(type));
        TAccessTo a;
        // Each target type sets only its own flag. The flags array lists them in the same order as
        // types, so index i matches types[i].
        a.check_AccessTo(folder("ok"), type);
        const bool flags[] = {a.LogFolder(), a.AppDataFolder(), a.RealAppFolder(), a.PersonalFolder()};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(flags[i], types[i] == type);
        a.check_AccessTo(bad, type); // a later failing check clears the flag again
        EXPECT_FALSE(a.LogFolder() || a.AppDataFolder() || a.RealAppFolder() || a.PersonalFolder());
    }
    TAccessTo a;
    // ftt_Unknown sets no flag and does not create the folder.
    a.check_AccessTo(folder("unknown"), ftt_Unknown);
    EXPECT_FALSE(a.LogFolder() || a.AppDataFolder() || a.RealAppFolder() || a.PersonalFolder());
    EXPECT_FALSE(QDir(folder("unknown")).exists()); // nothing was tested
}

} // namespace
