// The utility component: text, code page, checksum, dialog and date helpers.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class TFDMisc : public QObject {
    Q_OBJECT
public:
    explicit TFDMisc(QObject *owner = nullptr);
    ~TFDMisc() override;
};
