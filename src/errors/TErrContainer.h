// The error container: every component records the outcome of its last
// operation here; callers read LastErrorCode / LastErrorMessage afterwards.
#pragma once

#include "errors/CommonErrorTypes.h"

#include <QObject>
#include <QString>

#include <exception>
#include <string>


// Exception raised by components when the container's RaiseMode is on.
class EFDException : public std::exception {
public:
    explicit EFDException(QString message) : fMessage(std::move(message)), fUtf8(fMessage.toStdString()) {}
    const QString &message() const { return fMessage; }
    const char *what() const noexcept override { return fUtf8.c_str(); }

private:
    QString fMessage;
    std::string fUtf8;
};

class TErrContainer : public QObject {
    Q_OBJECT
public:
    explicit TErrContainer(QObject *owner = nullptr);
    ~TErrContainer() override;

    int LastErrorCode() const { return fLastErrorCode; }
    void setLastErrorCode(int code);
    QString LastErrorMessage() const { return fLastErrorMessage; }

    TErrorLanguages Language() const { return fLanguage; }
    void setLanguage(TErrorLanguages language);

    bool RaiseMode() const { return fRaiseMode; }
    void setRaiseMode(bool on) { fRaiseMode = on; }

    QString get_ErrorMessageByCode(int errorCode) const;

private:
    QString fLastErrorMessage;
    int fLastErrorCode = 0;
    TErrorLanguages fLanguage = TErrorLanguages::English;
    bool fRaiseMode = true;
};
