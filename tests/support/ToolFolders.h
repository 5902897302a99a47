// The tool's own folders inside a test's folder for the length of a test:
// XDG_CONFIG_HOME and XDG_DATA_HOME point there, APPDATA is unset, and the
// environment (HOME too, which some tests unset) is put back afterwards.
// Child processes such as qnctl inherit it.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace qntest {

class ToolFolders {
public:
    explicit ToolFolders(const QString &root)
        : config(root + QStringLiteral("/config")), data(root + QStringLiteral("/data"))
    {
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "APPDATA", "HOME"})
            fSaved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        qunsetenv("APPDATA");
    }
    ~ToolFolders()
    {
        for (const auto &v : fSaved) {
            if (v.set)
                qputenv(v.name, v.value);
            else
                qunsetenv(v.name);
        }
    }
    ToolFolders(const ToolFolders &) = delete;
    ToolFolders &operator=(const ToolFolders &) = delete;

    QString settingsFile() const { return config + QStringLiteral("/qn-import-tool/settings.ini"); }
    QString whiteLogo() const { return data + QStringLiteral("/qn-import-tool/white.bmp"); }

    const QString config;
    const QString data;

private:
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> fSaved;
};

} // namespace qntest
