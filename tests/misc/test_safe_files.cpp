// Whole-file writes through a temporary file: leftovers of a killed write are
// cleared, links planted among the tool's own files are refused, and an
// output path is judged before a long operation.
#include "misc/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the whole file, or the marker "<missing>" when it cannot be opened, so a comparison with
// the expected bytes fails with a readable value instead of matching an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates or truncates the file. The ASSERT_TRUE inside this void helper only returns from the
// helper, so a failed open is recorded but the calling test goes on.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Each test gets a fresh temporary folder, and every name it uses is resolved inside it through
// path().
class SafeFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    // Lists every entry of the test folder, not only plain files. QDir::System is included so that
    // symbolic links, dangling ones too, show up in the listing the tests compare.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }
};

// The names show the rule the test expects. A leftover is the target's name, a dot, exactly six
// letters or digits, and ".part". Three or seven characters, a hyphen, a missing ".part" or
// another target's name each keep the file.
TEST_F(SafeFiles, LeftoversOfAKilledWriteGoAndNothingElse)
{
    // What a kill between the write and the rename leaves, the user's own
    // files with similar names, and a leftover of another target.
    const QStringList leftovers = {"out.csv.Ab12Cd.part", "out.csv.000000.part"};
    const QStringList kept = {"out.csv.backup",       "out.csv.Ab12Cd",        "out.csv.Ab1.part",
                              "out.csv.Ab12Cd7.part", "other.csv.Ab12Cd.part", "out.csv.Ab-2Cd.part"};
    // Leftovers and kept files get the same content, so only the name can decide what writeFile
    // removes.
    for (const QString &name : leftovers + kept)
        writeRaw(path(name), "complete copy");
    QString why;
    ASSERT_TRUE(qn::files::writeFile(path("out.csv"), "new", qn::files::TTarget::UserChosen, &why))
        << why.toStdString();
    EXPECT_EQ(readFile(path("out.csv")), QByteArray("new"));
    QStringList expected = kept;
    expected << "out.csv";
    expected.sort();
    // After the write the folder holds exactly the kept names plus the new out.csv. No leftover
    // and no temporary of this write remain.
    EXPECT_EQ(entries(), expected);
}

// The link has a leftover's name but points into another folder. Clearing it must remove the link
// itself, so the file it points to keeps its bytes.
TEST_F(SafeFiles, ALeftoverThatIsALinkIsNotFollowed)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim");
    writeRaw(victim, "keep me");
    ASSERT_TRUE(QFile::link(victim, path("out.csv.Ab12Cd.part")));
    ASSERT_TRUE(qn::files::writeFile(path("out.csv"), "new", qn::files::TTarget::UserChosen));
    EXPECT_EQ(readFile(victim), QByteArray("keep me"));
}

// For an OwnFolder target, a link is written through only when it points into the target's own
// folder. Links leading out of it, dangling or not, are refused and the link stays as it was.
TEST_F(SafeFiles, PlantedLinksAmongTheToolsOwnFiles)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.bmp");
    writeRaw(victim, "someone else's file");
    writeRaw(path("inside.bmp"), "old");
    struct Case {
        const char *name;
        QString linkTo; // empty: no link, a plain new file
        bool written;
        QString landsIn; // the file that gets the bytes
    };
    const Case cases[] = {
        {"plain file", QString(), true, path("plain.bmp")},
        {"link out of the folder", victim, false, QString()},
        {"dangling link out of the folder", elsewhere.filePath("none.bmp"), false, QString()},
        {"link to a file of the same folder", path("inside.bmp"), true, path("inside.bmp")},
    };
    for (const Case &c : cases) {
        // Each link case gets its own name built from the case text, so no case writes through
        // another case's link. The plain case writes plain.bmp, which does not exist yet.
        const QString target = c.linkTo.isEmpty() ? path("plain.bmp") : path(QString::fromLatin1(c.name) + ".bmp");
        if (!c.linkTo.isEmpty())
            ASSERT_TRUE(QFile::link(c.linkTo, target)) << c.name;
        QString why;
        // Every case writes the same bytes, so landsIn can be checked with one expected value.
        EXPECT_EQ(qn::files::writeFile(target, "white", qn::files::TTarget::OwnFolder, &why), c.written) << c.name;
        if (c.written) {
            EXPECT_EQ(readFile(c.landsIn), QByteArray("white")) << c.name;
        } else {
            // A refusal names the target in native separators and gives the symbolic link as the
            // reason.
            EXPECT_TRUE(why.contains(QDir::toNativeSeparators(target))) << why.toStdString();
            EXPECT_TRUE(why.contains(QStringLiteral("symbolic link"))) << why.toStdString();
            EXPECT_TRUE(QFileInfo(target).isSymLink()) << c.name;
        }
    }
    // After all cases the outside file still has its old content. The dangling link's target was
    // never created, so following it was refused rather than done.
    EXPECT_EQ(readFile(victim), QByteArray("someone else's file"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("none.bmp")));
}

// With a UserChosen target the link is followed. The bytes land in the file it points to, and the
// link is kept as a link instead of being replaced by a plain file.
TEST_F(SafeFiles, AUserChosenLinkIsFollowed)
{
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath("export.csv");
    writeRaw(real, "old");
    ASSERT_TRUE(QFile::link(real, path("link.csv")));
    ASSERT_TRUE(qn::files::writeFile(path("link.csv"), "new", qn::files::TTarget::UserChosen));
    EXPECT_EQ(readFile(real), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(path("link.csv")).isSymLink());
}

// Two failures: the target is a folder, and the parent folder is missing. Each message names the
// path, the unrelated out.csv keeps its old content, and the listing shows no temporary file left
// behind.
TEST_F(SafeFiles, FailedWriteKeepsTheTargetAndLeavesNoTemporary)
{
    writeRaw(path("out.csv"), "old");
    QDir().mkpath(path("folder"));
    QString why;
    EXPECT_FALSE(qn::files::writeFile(path("folder"), "new", qn::files::TTarget::UserChosen, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("folder"))) << why.toStdString();
    EXPECT_FALSE(qn::files::writeFile(path("missing/out.csv"), "new", qn::files::TTarget::UserChosen, &why));
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(path("missing/out.csv")))) << why.toStdString();
    EXPECT_EQ(readFile(path("out.csv")), QByteArray("old"));
    EXPECT_EQ(entries(), (QStringList{"folder", "out.csv"}));
}

// outputPathProblem returns an empty string for a writable target. Otherwise it returns a text
// that names the path and the reason, so a long operation can be refused before it starts.
TEST_F(SafeFiles, OutputPathProblemsNameThePath)
{
    writeRaw(path("plain"), "x");
    QDir().mkpath(path("sub"));
    QDir().mkpath(path("locked"));
    // The owner may list and enter the folder but not create files in it.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root may write anyway: then the locked folder counts as writable.
    const bool lockedWorks = !QFile(path("locked/probe")).open(QIODevice::WriteOnly);
    // The probe file only exists when the open succeeded, which is the case where the lock does
    // not bite. Removing it keeps the final listing and the emptiness check valid.
    QFile::remove(path("locked/probe"));
    struct Case {
        QString target;
        // An empty string means the target must be reported writable.
        const char *says; // empty: writable
    };
    const Case cases[] = {
        {path("new.csv"), ""},
        {path("plain"), ""},
        {path("sub"), "it is a folder"},
        {path("none/new.csv"), "does not exist"},
        {path("plain/new.csv"), "is not a folder"},
        {path("locked/new.csv"), lockedWorks ? "Permission denied" : ""},
    };
    for (const Case &c : cases) {
        const QString problem = qn::files::outputPathProblem(c.target);
        // An empty C string is recognised by its first character being the terminator.
        if (*c.says == '\0') {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(c.target))) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QLatin1String(c.says))) << problem.toStdString();
        }
    }
    // Gives the owner write permission back before the listing checks below.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The check leaves nothing behind.
    EXPECT_EQ(entries(), (QStringList{"locked", "plain", "sub"}));
    // outputPathProblem leaves no probe file in the folder it tested.
    EXPECT_TRUE(QDir(path("locked")).isEmpty());
}

} // namespace
