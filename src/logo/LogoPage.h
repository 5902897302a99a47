// What the Logo page's two buttons do, without the window: the checks of the
// chosen file, sending a file through the loader, and the white logo that
// deletes the register's logo. The window and qnctl both use these; they show
// the texts below in their own way.
#pragma once

#include <QSize>
#include <QString>

class TLoaderLogo;

namespace logo {

inline const QString kWrongSize = QStringLiteral("Wrong size.");
inline const QString kLogoLoaded = QStringLiteral("Logo loaded.");
inline const QString kLogoDeleted = QStringLiteral("Logo deleted.");
inline const QString kWhiteLogoName = QStringLiteral("white.bmp");
// Error code of a logo file the register cannot take as it is.
inline constexpr int kWrongFileType = -42005;

// "Cannot create folder "FOLDER", create it manually." naming the folder.
QString cannotCreateFolder(const QString &folder);

// The folders of the loader's settings file and of the white logo (the tool's
// own files, see qn::errors::toolFilesFolder); empty with the reason in
// *error when the user has no such folder.
QString settingsFolder(QString *error = nullptr);
QString whiteLogoFolder(QString *error = nullptr);

// The size of the picture in the file; false and a reason when the file is no
// picture Qt can read.
bool pictureSize(const QString &fileName, QSize &size, QString *error = nullptr);
// At most 384 wide and 120 high.
bool fitsTheRegister(const QSize &size);
// The size as the page shows it: "384 x 96".
QString sizeText(const QSize &size);

// What a logo file is, judged from its content (not its name) before anything
// is sent: the register takes a complete BMP of 1 bit per pixel, without
// compression, of at most 384 x 120 pixels, byte for byte as it is in the file.
struct TLogoFileCheck {
    enum Verdict {
        Fits,         // send it
        Unreadable,   // cannot be read, is no picture, or its header makes no sense
        Truncated,    // a BMP with fewer bytes than its header announces
        WrongSize,    // larger than 384 x 120
        NotMonoBitmap // another format (PNG, JPEG...), or a BMP of more bits per pixel or compressed
    };
    Verdict verdict = Unreadable;
    QSize size;      // the picture's size when the file tells it (also for WrongSize)
    QString format;  // "BMP", "PNG", "JPEG"... when recognised
    QString message; // for anything but Fits: what is wrong, naming the file
    bool fits() const { return verdict == Fits; }
};
TLogoFileCheck checkLogoFile(const QString &fileName);

// image_LoadFromFile, then (when that gave 0) load_FromFile; each result is
// stored as the error container's last code. Returns 0 or the failing code;
// -1 when the loader has no device or error container.
int sendLogo(TLoaderLogo &loader, const QString &fileName);

// Creates the folder (with missing parents) when needed and writes the white
// logo in it, replacing an existing file (a symbolic link there that leads
// out of the folder is refused). Returns the file's path; empty when it
// failed, with cannotCreateFolder(folder) or the write failure in *error.
QString writeWhiteLogo(const QString &folder, QString *error = nullptr);

} // namespace logo
