// What the Logo page's two buttons do, without the window: the size check,
// sending a file through the loader, and the white logo that deletes the
// register's logo. The window and qnctl both use these; they show the texts
// below in their own way.
#pragma once

#include <QSize>
#include <QString>

class TLoaderLogo;

namespace logo {

inline const QString kWrongSize = QStringLiteral("Wrong size.");
inline const QString kLogoLoaded = QStringLiteral("Logo loaded.");
inline const QString kLogoDeleted = QStringLiteral("Logo deleted.");
inline const QString kCannotCreateSettings =
    QStringLiteral("Cannot create folder \"\\Settings\", create it manually in the exe folder.");
// The white logo's folder and file, relative to the working folder.
inline const QString kSettingsFolder = QStringLiteral("./Settings");
inline const QString kWhiteLogoName = QStringLiteral("white.bmp");

// The size of the picture in the file; false and a reason when the file is no
// picture Qt can read.
bool pictureSize(const QString &fileName, QSize &size, QString *error = nullptr);
// At most 384 wide and 120 high.
bool fitsTheRegister(const QSize &size);
// The size as the page shows it: "384 x 96".
QString sizeText(const QSize &size);

// image_LoadFromFile, then (when that gave 0) load_FromFile; each result is
// stored as the error container's last code. Returns 0 or the failing code;
// -1 when the loader has no device or error container.
int sendLogo(TLoaderLogo &loader, const QString &fileName);

// Creates the folder (with missing parents) when needed and writes the white
// logo in it, replacing an existing file. Returns the file's path; empty when
// it failed, with kCannotCreateSettings or the write failure in *error.
QString writeWhiteLogo(const QString &folder, QString *error = nullptr);

} // namespace logo
