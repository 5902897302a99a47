// The register's behaviour behind the line: commands in, answer data and
// status bytes out. No I/O here; TSimServer feeds it decoded requests.
#pragma once

#include "qnsim/SimArticles.h"
#include "qnsim/SimFraming.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <functional>

namespace qnsim {

// Result codes the register answers (first answer field in packet format 2).
namespace code {
constexpr int Ok = 0;
constexpr int OperationRejected = -101003; // command out of order (chunk before START, ...)
constexpr int BadInput = -101004;          // logo download: no data at this offset
constexpr int InvalidFormat = -101010;     // uploaded logo is not a usable bitmap
constexpr int WrongDataLength = -101015;   // uploaded logo is too large
constexpr int PluNotFound = -111004;
constexpr int InvalidCommand = -112000;
constexpr int SyntaxParam1 = -112101;   // -112100 - N: parameter N missing or not readable
constexpr int BadValueParam1 = -112201; // -112200 - N: parameter N out of range
inline int syntaxParam(int n)
{
    return -112100 - n;
}
inline int badValueParam(int n)
{
    return -112200 - n;
}
} // namespace code

// Identification texts answered to the two command-90 queries.
struct TSimIdentity {
    // Query A ("#"): DTP, CCC, NNNNNN, DD, OMV, OBV, IBV, SN, HV, BLV.
    QList<QByteArray> shortFields;
    // Query B: device name, firmware revision, date, time, checksum, switches, serial, FM number.
    QList<QByteArray> longFields;
    static TSimIdentity defaults();
};

struct TSimAnswer {
    QByteArray data;
    StatusBytes status{};
    bool refused = false; // the register refused the command (non-zero result)
};

// One device variable of command 255.
struct TSimVariable {
    QByteArray name;
    int count = 1; // valid indexes 0..count-1
    bool writable = true;
    bool numeric = false; // value must be a decimal number
    int maxLength = 40;
    QList<QByteArray> values;
};

class TSimDevice {
public:
    explicit TSimDevice(Protocol protocol = Protocol::Type2);

    Protocol protocol() const { return fProtocol; }
    TSimAnswer execute(quint16 command, const QByteArray &data);
    // An answer carrying only a result code (used for injected codes).
    TSimAnswer answerCode(int resultCode) const;

    TSimArticleStore &articles() { return fArticles; }
    const TSimArticleStore &articles() const { return fArticles; }

    // The stored logo file (what command 121 hands out).
    const QByteArray &logo() const { return fLogo; }
    void setLogo(const QByteArray &bmp) { fLogo = bmp; }
    // Called after a logo upload was completed with UPDATE or the last row of 115.
    std::function<void(const QByteArray &)> onLogoStored;
    // The 121 x 576 picture received with command 115, 72 bytes a row.
    const QByteArray &rowPicture() const { return fRows; }

    StatusBytes &baseStatus() { return fStatus; }
    TSimIdentity &identity() { return fIdentity; }
    QList<TSimVariable> &variables() { return fVariables; }

    // True when bytes hold a BMP the register can print (at most 384 x 120).
    static bool isUsableLogo(const QByteArray &bmp, QString *why = nullptr);

private:
    struct Reply {
        int code = 0;
        QList<QByteArray> fields;
        bool unknownCommand = false;
    };
    Reply status(const QList<QByteArray> &f, const QByteArray &data);
    Reply identification(const QList<QByteArray> &f, const QByteArray &data);
    Reply articleCommand(const QList<QByteArray> &f, const QByteArray &data);
    Reply logoUpload(const QList<QByteArray> &f, const QByteArray &data);
    Reply logoDownload(const QList<QByteArray> &f, const QByteArray &data);
    Reply logoRow(const QList<QByteArray> &f, const QByteArray &data);
    Reply deviceVariable(const QList<QByteArray> &f, const QByteArray &data);
    Reply programArticle(const QList<QByteArray> &f);
    TSimAnswer format(const Reply &r, quint16 command, const QByteArray &data) const;

    struct Handler {
        quint16 command;
        Reply (TSimDevice::*run)(const QList<QByteArray> &, const QByteArray &);
    };
    static const Handler kHandlers[];

    Protocol fProtocol;
    TSimArticleStore fArticles;
    StatusBytes fStatus;
    TSimIdentity fIdentity;
    QList<TSimVariable> fVariables;
    QByteArray fLogo;
    QByteArray fRows;

    enum class Upload { Idle, Receiving, Stopped };
    Upload fUpload = Upload::Idle;
    QByteArray fUploadData;
    quint32 fUploadSum = 0;
};

// Splits request data at TAB: every TAB ends a field; a non-empty rest is one more field.
QList<QByteArray> splitFields(const QByteArray &data, char delimiter = '\t');

} // namespace qnsim
