// The file buttons (import of both layouts, export) and the Logo page.
#include "WindowTestSupport.h"
#include "app/TArticleTable.h"
#include "qnsim/QnSim.h"
#include "support/TestFiles.h"
#include "support/ToolFolders.h"
#include "transport/TComPortsUsage.h"
#include "window/TfmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using F = TArticleField;

namespace {

using qntest::readAll;
using qntest::writeFile;

// The window gets recording message boxes, a scripted file chooser and no virtual register link.
// The test files live in a temporary folder that is removed together with the fixture. app is the
// first member, so the QApplication exists before the TfmMain member is built.
class FileButtons : public ::testing::Test {
protected:
    ApplicationFirst app;
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
        window.setDialogs(&dialogs);
        window.setFileChooser(&files);
        window.setVirtualRegisterLink(QString());
        window.show();
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    ScriptedFiles files;
    TfmMain window;
};

TEST_F(FileButtons, ImportOldLayout)
{
    // The old layout is read as Windows-1251, which is the combo box's default, so the sample is
    // encoded to that code page before it is written.
    QStringEncoder to1251("windows-1251");
    // The header line is skipped. Row 12 has a space as thousands separator and a comma as decimal
    // point, VAT "4" and barcode "123". Row 13 leaves its VAT empty, so exactly one row takes a
    // default.
    const QByteArray bytes = to1251(QStringLiteral("PLU;Name;Price;PT;B1;B2;x;VAT\r\n"
                                                   "12;\"Hleb\";1 234,50;0;123;;x;4\r\n"
                                                   "13;Млеко;5;1;;;;\r\n"));
    writeFile(path("old.csv"), bytes);
    files.will(IFileChooser::OpenCsv, path("old.csv"));
    window.button("btnImport")->click();

    EXPECT_EQ(dialogs.shown,
              QStringList(u"info: 1 row took the default for an empty VAT (А), Stock group (1) or PriceType (0)."_qs));
    ASSERT_EQ(window.fdmt_Articles()->count(), 2);
    const TArticle &a = window.fdmt_Articles()->at(0);
    EXPECT_EQ(a.PLU, 12);
    EXPECT_EQ(a.Name, "Hleb");
    // TDecimal4 keeps four decimals: 1 234,50 becomes 1234.5000, stored as 12345000.
    EXPECT_EQ(a.Price, TDecimal4(12345000));
    EXPECT_EQ(a.Barcode[0], "123");
    // The VAT code "4" from the file ends up stored as the character U+0402, while the empty VAT
    // of row 13 takes the default U+0410.
    EXPECT_EQ(a.VAT, QString(QChar(0x0402)));
    EXPECT_EQ(window.fdmt_Articles()->at(1).Name, "Млеко");
    EXPECT_EQ(window.fdmt_Articles()->at(1).VAT, QString(QChar(0x0410)));
    // Idle again with rows: Clear and Export usable.
    EXPECT_TRUE(window.button("btnClear")->isEnabled());
    EXPECT_TRUE(window.button("btnSaveToFile")->isEnabled());
    EXPECT_FALSE(window.button("btnSaveECR")->isEnabled()); // not connected
    EXPECT_FALSE(window.button("btnReadECR")->isEnabled());
}

// A row is exported to the new layout, the table is cleared, and the file is imported again; the
// row must come back equal field by field.
TEST_F(FileButtons, ExportThenImportNewLayoutGivesTheSameRows)
{
    TArticle a;
    a.setFieldText(F::PLU, "3");
    // A name holding the separator ";" and quote characters checks that the exporter quotes fields
    // and that the importer unquotes them.
    a.setFieldText(F::Name, "Šećer; \"kristal\"");
    a.setFieldText(F::Price, "99.5");
    a.setFieldText(F::StockQty, "2.125");
    a.SingleSale = true;
    a.Barcode[1] = "8600000000017";
    window.fdmt_Articles()->append(a);

    files.will(IFileChooser::SaveCsv, path("out.csv"));
    window.button("btnSaveToFile")->click();
    // The success message puts "\r\n" between its text and the path.
    ASSERT_EQ(dialogs.shown, QStringList({"info: Successful export to: \r\n" + path("out.csv")}));
    const QByteArray bytes = readAll(path("out.csv"));
    // An export starts with a UTF-8 byte order mark followed by quoted, semicolon-separated header
    // names.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"PLU\";\"Name\";\"VAT\";\"Stock group\";"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    // The name's ";" and quotes come back as they were.
    window.btnClearClick();
    files.will(IFileChooser::OpenCsv, path("out.csv"));
    window.button("btnImportNew")->click();
    ASSERT_EQ(window.fdmt_Articles()->count(), 1);
    // Turnover was never set on the original row, and it is written as empty, so it is compared as
    // 0.
    TArticle expected = a;
    expected.Turnover = 0; // an empty turnover comes back as 0
    EXPECT_EQ(window.fdmt_Articles()->at(0), expected);
}

// The test runs three imports in a row on the same table, and each one must leave the table as the
// previous step left it.
TEST_F(FileButtons, OldFileCodePageChoiceAndAllOrNothingImport)
{
    TArticle kept;
    kept.PLU = 99;
    window.fdmt_Articles()->append(kept);
    // "Šabac" as a Serbian Latin Windows saves it.
    writeFile(path("latin.csv"), "h\r\n1;\x8A"
                                 "abac;1;0;;;;1\r\n");
    QComboBox *codePage = window.cbxOldCodePage();
    ASSERT_NE(codePage, nullptr);
    EXPECT_EQ(codePage->currentData().toInt(), 1251) << "Windows-1251 by default";

    // Read as 1251 the names look wrong: asked, and No keeps the table.
    dialogs.answer = false;
    files.will(IFileChooser::OpenCsv, path("latin.csv"));
    window.button("btnImport")->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith(
        u"question: Some names look like Latin text read as Cyrillic (line 2: \"Љabac\")"_qs))
        << dialogs.shown[0].toStdString();
    ASSERT_EQ(window.fdmt_Articles()->count(), 1);
    EXPECT_EQ(window.fdmt_Articles()->at(0).PLU, 99);

    // Chosen as 1250 it reads right.
    dialogs.shown.clear();
    // findData(1250) selects the item whose data is the code page number 1250.
    codePage->setCurrentIndex(codePage->findData(1250));
    files.will(IFileChooser::OpenCsv, path("latin.csv"));
    window.button("btnImport")->click();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    ASSERT_EQ(window.fdmt_Articles()->count(), 1);
    EXPECT_EQ(window.fdmt_Articles()->at(0).Name, u"Šabac"_qs);

    // A file with a bad line changes nothing and lists it.
    writeFile(path("bad.csv"), "h\r\n2;ok\r\n3;Mleko\t12\r\n");
    files.will(IFileChooser::OpenCsv, path("bad.csv"));
    window.button("btnImportNew")->click();
    EXPECT_EQ(dialogs.shown, QStringList("alert: \"" + path("bad.csv") +
                                         "\" was not imported; the table is unchanged. 1 line was refused:\n"
                                         "Line 3: Field \"Name\": the control character U+0009 at position 6 is not "
                                         "allowed"));
    ASSERT_EQ(window.fdmt_Articles()->count(), 1);
    EXPECT_EQ(window.fdmt_Articles()->at(0).Name, u"Šabac"_qs);
    EXPECT_FALSE(window.Working());
}

// For every button the chooser is asked exactly once, for its kind. Afterwards the window must be
// idle again with its buttons enabled, whether the step was cancelled or failed.
TEST_F(FileButtons, FileDialogAnswers)
{
    struct Case {
        const char *what;
        const char *button;
        IFileChooser::TKind kind;
        QString answer; // empty: cancelled
        QStringList shown;
    };
    const Case cases[] = {
        {"cancelled import", "btnImport", IFileChooser::OpenCsv, QString(), {}},
        {"missing file", "btnImportNew", IFileChooser::OpenCsv, path("none.csv"), {"alert: File does not exist."}},
        {"cancelled export", "btnSaveToFile", IFileChooser::SaveCsv, QString(), {}},
        {"initial name kept", "btnSaveToFile", IFileChooser::SaveCsv, path(".csv"), {"info: Wrong file name"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        files.asked.clear();
        // With no answer queued, choose returns an empty string, which the window treats as a
        // cancel.
        if (!c.answer.isEmpty())
            files.will(c.kind, c.answer);
        window.button(c.button)->click();
        EXPECT_EQ(files.asked, QList<int>({c.kind}));
        EXPECT_EQ(dialogs.shown, c.shown);
        EXPECT_FALSE(window.Working());
        EXPECT_TRUE(window.button("btnImport")->isEnabled());
        EXPECT_TRUE(window.button(c.button)->isEnabled());
    }
    // Choosing the bare initial name ".csv" is refused without writing any file.
    EXPECT_FALSE(QFile::exists(path(".csv")));
}

// Checks the default extension, initial name, filter and save flag that fileDialogSettings returns
// for each dialog kind.
TEST(FileDialogSettings, ExtensionsInitialNamesAndFilters)
{
    struct Case {
        IFileChooser::TKind kind;
        const char *extension, *initial, *filter;
        bool save;
    };
    const Case cases[] = {
        {IFileChooser::OpenCsv, "csv", ".csv", "csv (*.csv)", false},
        {IFileChooser::SaveCsv, "csv", ".csv", "csv (*.csv)", true},
        {IFileChooser::OpenBmp, "bmp", ".bmp", "bmp (*.bmp)", false},
    };
    for (const Case &c : cases) {
        const TFileDialogSettings &s = fileDialogSettings(c.kind);
        EXPECT_STREQ(s.defaultExtension, c.extension);
        EXPECT_STREQ(s.initialFileName, c.initial);
        EXPECT_STREQ(s.filter, c.filter);
        EXPECT_EQ(s.save, c.save);
    }
}

// --- Logo page against the virtual register -------------------------------------

using qntest::ToolFolders;

// SetUp points the tool folders into the temporary folder and moves the current folder to an empty
// "work" folder. It then starts the register simulator, links the window to the simulator's slave
// path and connects, so every test starts connected.
class LogoPage : public ::testing::Test {
protected:
    ApplicationFirst app;
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
        folders = std::make_unique<ToolFolders>(dir.path());
        oldCurrent = QDir::currentPath();
        work = dir.filePath("work");
        QDir().mkpath(work);
        // DeleteLogoWritesTheWhiteFileInTheToolsDataFolder checks that "work" is still empty
        // afterwards, which catches files written to the current folder.
        QDir::setCurrent(work); // nothing may appear in the current folder
        QString why;
        ASSERT_TRUE(sim.start(&why)) << why.toStdString();
        sim.setLogSink([](const QString &) {});
        window.setDialogs(&dialogs);
        window.setFileChooser(&files);
        window.setVirtualRegisterLink(sim.slavePath());
        window.show();
        window.btnConnectClick();
        ASSERT_TRUE(window.Connected()) << dialogs.shown.join('\n').toStdString();
    }
    // TearDown undoes the virtual port registration and the change of current folder, and drops
    // the tool folders while the temporary folder still exists.
    void TearDown() override
    {
        TComPortsUsage::removeVirtualPort(sim.slavePath());
        QDir::setCurrent(oldCurrent);
        folders.reset();
    }
    // Builds a 1-bit picture that is white except for one black pixel in every third column, at
    // row x % h. For example, bitmap(384, 120) saves logo384x120.bmp.
    QString bitmap(int w, int h)
    {
        QImage img(w, h, QImage::Format_Mono);
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        img.fill(1);
        for (int x = 0; x < w; x += 3)
            img.setPixel(x, x % h, 0);
        const QString file = dir.filePath(QStringLiteral("logo%1x%2.bmp").arg(w).arg(h));
        EXPECT_TRUE(img.save(file, "BMP"));
        return file;
    }
    // Counts the requests the simulator received with command number 202, the logo command.
    int logoCommands() const
    {
        int n = 0;
        for (const auto &r : sim.requests())
            n += r.command == 202;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<ToolFolders> folders;
    QString oldCurrent;
    QString work;
    qnsim::QnSim sim;
    RecordingDialogs dialogs;
    ScriptedFiles files;
    TfmMain window;
};

// A picture 385 pixels wide is refused: its size is still shown, but no logo command goes out.
TEST_F(LogoPage, TooLargeAPictureIsNotSent)
{
    files.will(IFileChooser::OpenBmp, bitmap(385, 120));
    window.button("btnLoadLogo")->click();
    EXPECT_EQ(window.lbImgSize()->text(), "385 x 120");
    EXPECT_EQ(dialogs.shown, QStringList({"info: Wrong size."}));
    EXPECT_EQ(logoCommands(), 0);
    EXPECT_TRUE(window.button("btnLoadLogo")->isEnabled());
    EXPECT_FALSE(window.Working());
}

TEST_F(LogoPage, FittingPictureIsLoaded)
{
    const QString file = bitmap(384, 96);
    files.will(IFileChooser::OpenBmp, file);
    window.button("btnLoadLogo")->click();
    EXPECT_EQ(window.lbImgSize()->text(), "384 x 96");
    EXPECT_EQ(dialogs.shown, QStringList({"info: Logo loaded."}));
    EXPECT_GT(logoCommands(), 0);
    EXPECT_FALSE(sim.logo().isEmpty());
    EXPECT_FALSE(window.logoPreview()->pixmap().isNull());
    EXPECT_TRUE(window.button("btnLoadLogo")->isEnabled());
}

TEST_F(LogoPage, StopDuringTheUploadKeepsTheRegistersLogo)
{
    files.will(IFileChooser::OpenBmp, bitmap(384, 120));
    QStringList enabledDuring;
    // The zero-delay timer runs inside the event loop that the upload keeps going during click().
    // It records which buttons are enabled mid-transfer, expecting only Stop, and then presses
    // Stop.
    QTimer::singleShot(0, &window, [&] {
        for (const char *name : {"btnLoadLogo", "btnDelLogo", "btnReadECR", "btnDEL", "btnImport", "btnStop"})
            if (window.button(name)->isEnabled())
                enabledDuring << name;
        window.button("btnStop")->click();
    });
    window.button("btnLoadLogo")->click();
    EXPECT_EQ(enabledDuring, QStringList({"btnStop"}));
    EXPECT_EQ(dialogs.shown, QStringList({"info: Logo transfer stopped; the register keeps its previous logo."}));
    // The stopped upload leaves the simulator without any logo.
    EXPECT_TRUE(sim.logo().isEmpty());
    EXPECT_FALSE(window.button("btnStop")->isEnabled());
    EXPECT_TRUE(window.button("btnLoadLogo")->isEnabled());
}

// A .bmp file that holds plain text ends in the window's exception alert, and nothing is sent.
TEST_F(LogoPage, NotABitmap)
{
    writeFile(dir.filePath("text.bmp"), "hello");
    files.will(IFileChooser::OpenBmp, dir.filePath("text.bmp"));
    window.button("btnLoadLogo")->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith("alert: Exception in method \"btnLoadLogoClick\":"))
        << dialogs.shown[0].toStdString();
    EXPECT_EQ(logoCommands(), 0);
}

TEST_F(LogoPage, DeleteLogoWritesTheWhiteFileInTheToolsDataFolder)
{
    // A 200 x 50 logo is loaded first, so the size label changes again when the white logo
    // replaces it.
    files.will(IFileChooser::OpenBmp, bitmap(200, 50));
    window.button("btnLoadLogo")->click();
    EXPECT_EQ(window.lbImgSize()->text(), "200 x 50");
    dialogs.shown.clear();

    window.button("btnDelLogo")->click();
    EXPECT_EQ(dialogs.shown, QStringList({"info: Logo deleted."}));
    // The white file goes to the data folder under qn-import-tool, and exactly that file reaches
    // the register.
    const QByteArray white = readAll(folders->data + "/qn-import-tool/white.bmp");
    EXPECT_EQ(white.size(), 5822);
    EXPECT_EQ(sim.logo(), white);
    // The size shown is the preview's: the white logo's.
    EXPECT_EQ(window.lbImgSize()->text(), "384 x 120");
    EXPECT_TRUE(window.button("btnDelLogo")->isEnabled());
    EXPECT_TRUE(QFile::exists(folders->config + "/qn-import-tool/settings.ini"));
    EXPECT_TRUE(QDir(work).isEmpty());
}

// A plain file in the place of the qn-import-tool folder stops its creation; the message names the
// path, and nothing is sent.
TEST_F(LogoPage, DeleteWithoutItsFolderNamesTheFolder)
{
    QDir().mkpath(folders->data);
    const QString blocked = folders->data + "/qn-import-tool";
    writeFile(blocked, "a file where the folder should be");
    window.button("btnDelLogo")->click();
    EXPECT_EQ(dialogs.shown, QStringList({"info: Cannot create folder \"" + blocked + "\", create it manually."}));
    EXPECT_EQ(logoCommands(), 0);
}

TEST_F(LogoPage, PicturesTheRegisterWouldRefuseGetOneMessageAndNothingIsSent)
{
    // The three refused files are a 32-bit BMP, a PNG with a .bmp name, and a 1-bit BMP cut to its
    // first 3000 bytes. Each one must give exactly one message, and none of them sends a command.
    QImage deep(384, 120, QImage::Format_RGB32);
    deep.fill(Qt::white);
    const QString deepFile = dir.filePath("deep.bmp");
    ASSERT_TRUE(deep.save(deepFile, "BMP"));
    const QString pngFile = dir.filePath("renamed.bmp");
    ASSERT_TRUE(deep.save(pngFile, "PNG"));
    const QString cutFile = dir.filePath("cut.bmp");
    writeFile(cutFile, readAll(bitmap(384, 120)).left(3000));
    struct Case {
        QString file;
        QString starts; // the one message
        QString says;
    };
    const Case cases[] = {
        {deepFile, "alert: \"" + deepFile, "convert it first"},
        {pngFile, "alert: \"" + pngFile + "\" is a PNG picture", "convert it first"},
        {cutFile, "alert: Exception in method \"btnLoadLogoClick\":", "cut short"},
    };
    for (const Case &c : cases) {
        dialogs.shown.clear();
        files.will(IFileChooser::OpenBmp, c.file);
        window.button("btnLoadLogo")->click();
        ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join('\n').toStdString();
        EXPECT_TRUE(dialogs.shown[0].startsWith(c.starts)) << dialogs.shown[0].toStdString();
        EXPECT_TRUE(dialogs.shown[0].contains(c.says)) << dialogs.shown[0].toStdString();
        EXPECT_EQ(window.lbImgSize()->text(), "384 x 120");
    }
    EXPECT_EQ(logoCommands(), 0);
    EXPECT_TRUE(window.button("btnLoadLogo")->isEnabled());
}

TEST_F(LogoPage, RegisterRefusalIsOneMessageWithItsText)
{
    // The register refuses the finished upload (UPDATE of a 1-bit 384 x 120
    // file, the 111th command 202).
    ASSERT_TRUE(sim.addFault("cmd=202,skip=110,code=-101010"));
    files.will(IFileChooser::OpenBmp, bitmap(384, 120));
    window.button("btnLoadLogo")->click();
    EXPECT_EQ(dialogs.shown, QStringList({"alert: Common logical error: Invalid format"}));
    EXPECT_TRUE(sim.logo().isEmpty());
}

TEST_F(LogoPage, ControlCharactersInMessagesAreEscaped)
{
    // The file name holds an ESC character; the message must show it escaped as \x1B and never as
    // the raw character.
    const QString file = dir.filePath(QStringLiteral("evil\x1B[2J.bmp"));
    writeFile(file, "not a picture");
    files.will(IFileChooser::OpenBmp, file);
    window.button("btnLoadLogo")->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(dialogs.shown[0].contains(QChar(0x1B))) << dialogs.shown[0].toStdString();
    EXPECT_TRUE(dialogs.shown[0].contains("evil\\x1B[2J.bmp")) << dialogs.shown[0].toStdString();
}

} // namespace
