#include "logo/LogoPage.h"

#include "errors/TErrContainer.h"
#include "fd/TFiscalDevice.h"
#include "logo/LogoImage.h"
#include "logo/TLoaderLogo.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace logo {

bool pictureSize(const QString &fileName, QSize &size, QString *error)
{
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    size = image.size();
    return true;
}

bool fitsTheRegister(const QSize &size)
{
    return size.width() <= kLogoWidth && size.height() <= kLogoHeight;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

int sendLogo(TLoaderLogo &loader, const QString &fileName)
{
    TErrContainer *errors = loader.FiscalDevice() ? loader.FiscalDevice()->errContainer() : nullptr;
    if (!errors)
        return -1;
    int code = loader.image_LoadFromFile(fileName);
    errors->setLastErrorCode(code);
    if (code != 0)
        return code;
    code = loader.load_FromFile(fileName);
    errors->setLastErrorCode(code);
    return code;
}

QString writeWhiteLogo(const QString &folder, QString *error)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        if (error)
            *error = kCannotCreateSettings;
        return QString();
    }
    const QString file = QDir(folder).filePath(kWhiteLogoName);
    try {
        saveWhiteLogo(file);
    } catch (const EFDException &e) {
        if (error)
            *error = e.message();
        return QString();
    }
    return file;
}

} // namespace logo
