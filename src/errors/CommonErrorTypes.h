// Types shared by the error container, the catalogue and their users.
#pragma once

#include <QString>
#include <QtGlobal>

#include <exception>
#include <string>

// Language of the error texts.
enum class TErrorLanguages : quint8 { Bulgarian = 0, English = 1, Russian = 2, Romanian = 3, Poland = 4 };

// Exception raised by components when the container's RaiseMode is on, and by
// the container's log writers when the log file cannot be read or written.
class EFDException : public std::exception {
public:
    explicit EFDException(QString message) : fMessage(std::move(message)), fUtf8(fMessage.toStdString()) {}
    const QString &message() const { return fMessage; }
    const char *what() const noexcept override { return fUtf8.c_str(); }

private:
    QString fMessage;
    std::string fUtf8;
};
