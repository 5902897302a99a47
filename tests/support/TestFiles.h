// Files in tests: the whole content of one, writing one, the shared fixtures.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace qntest {

// The whole file; `missing` when it cannot be read.
inline QByteArray readAll(const QString &path, const QByteArray &missing = QByteArray())
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : missing;
}

// Writes bytes to path; the test fails when the file cannot be created.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A fixture file of the article tests (tests/data/app).
inline QString appData(const char *name)
{
    return QStringLiteral(QN_TEST_DATA "/app/") + QLatin1String(name);
}

} // namespace qntest
