// The small settings records of the logo loader: default folders, field
// delimiters, settings file location and the event switches. The loader owns
// one of each; Assign copies the values of another record of the same kind.
#pragma once

#include <QObject>
#include <QString>

class TFL_ProgramSettings {
public:
    explicit TFL_ProgramSettings(QObject *owner = nullptr) : fOwner(owner) {}
    QObject *GetOwner() const { return fOwner; }
    void Assign(const TFL_ProgramSettings &source);

    qint32 DefaultMonitor() const { return fDefaultMonitor; }
    void setDefaultMonitor(qint32 v) { fDefaultMonitor = v; }
    qint32 Top() const { return fTop; }
    void setTop(qint32 v) { fTop = v; }
    qint32 Left() const { return fLeft; }
    void setLeft(qint32 v) { fLeft = v; }

private:
    QObject *fOwner;
    qint32 fDefaultMonitor = 0;
    qint32 fTop = 0;
    qint32 fLeft = 0;
};

class TFWL_Folders {
public:
    explicit TFWL_Folders(QObject *owner = nullptr) : fOwner(owner) {}
    QObject *GetOwner() const { return fOwner; }
    void Assign(const TFWL_Folders &source);

    QString SaveTo() const { return fSaveFolder; }
    void setSaveTo(const QString &v) { fSaveFolder = v; }
    QString LoadFrom() const { return fLoadFolder; }
    void setLoadFrom(const QString &v) { fLoadFolder = v; }

private:
    QObject *fOwner;
    QString fSaveFolder;
    QString fLoadFolder;
};

class TFWL_Delimiters {
public:
    explicit TFWL_Delimiters(QObject *owner = nullptr) : fOwner(owner) {}
    QObject *GetOwner() const { return fOwner; }
    void Assign(const TFWL_Delimiters &source);

    // Field delimiter of download answers and requests.
    QString Recieve() const { return fRecieve; }
    void setRecieve(const QString &v) { fRecieve = v; }
    // Field delimiter of upload answers.
    QString Send() const { return fSend; }
    void setSend(const QString &v) { fSend = v; }

private:
    QObject *fOwner;
    QString fRecieve = QStringLiteral("\t");
    QString fSend = QStringLiteral("\t");
};

class TFWL_Settings {
public:
    explicit TFWL_Settings(QObject *owner = nullptr) : fOwner(owner), fProgramSettings(owner) {}
    QObject *GetOwner() const { return fOwner; }
    // Copies the folder and the file name only.
    void Assign(const TFWL_Settings &source);

    QString Folder() const { return fFolder; }
    void setFolder(const QString &v) { fFolder = v; }
    QString FileName() const { return fFileName; }
    void setFileName(const QString &v) { fFileName = v; }
    TFL_ProgramSettings &Other() { return fProgramSettings; }
    const TFL_ProgramSettings &Other() const { return fProgramSettings; }

private:
    QObject *fOwner;
    QString fFolder = QStringLiteral("./Settings");
    QString fFileName = QStringLiteral("settings.ini");
    TFL_ProgramSettings fProgramSettings;
};

class TFL_EventsSettings {
public:
    explicit TFL_EventsSettings(QObject *owner = nullptr) : fOwner(owner) {}
    QObject *GetOwner() const { return fOwner; }
    void Assign(const TFL_EventsSettings &source);

    // Sniffer of the active connector switched on during transfers.
    bool ActiveSniffer() const { return fActiveSniffer; }
    void setActiveSniffer(bool v) { fActiveSniffer = v; }
    // Progress events raised.
    bool ActivePorgress() const { return fActivePorgress; }
    void setActivePorgress(bool v) { fActivePorgress = v; }
    // Chunks between two progress updates.
    qint32 PorgressStep() const { return fPorgressStep; }
    void setPorgressStep(qint32 v) { fPorgressStep = v; }
    // Pending window messages processed between chunks.
    bool ActiveProcessMessages() const { return fActiveProcessMessages; }
    void setActiveProcessMessages(bool v) { fActiveProcessMessages = v; }

private:
    QObject *fOwner;
    bool fActiveSniffer = false;
    bool fActivePorgress = false;
    qint32 fPorgressStep = 100;
    bool fActiveProcessMessages = true;
};
