// Invariant checks of the fuzz targets: a broken invariant prints what broke
// and aborts, which libFuzzer reports as a finding with the input saved.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace qnfuzz {

[[noreturn]] inline void fail(const char *file, int line, const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

inline QString show(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(200).toHex(' '));
}

inline QString show(const QString &text)
{
    return show(text.toUtf8());
}

} // namespace qnfuzz

#define FUZZ_CHECK(cond) FUZZ_CHECK_MSG(cond, QString())
#define FUZZ_CHECK_MSG(cond, detail)                                                                                   \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::qnfuzz::fail(__FILE__, __LINE__, #cond, (detail));                                                       \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size);
