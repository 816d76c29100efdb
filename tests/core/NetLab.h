#pragma once
#include <QString>
#include <QStringList>

// Builds throw-away networks for the sweep and platform tests: interfaces
// in the test's own namespace and further namespaces named after the test's
// pid, all removed again when the lab goes. Refuses to work anywhere but in
// a private namespace with only loopback, so no test can touch a real
// interface.
class NetLab {
public:
    static constexpr int skipExitCode = 77;   // what ctest takes for "skipped"

    NetLab();
    ~NetLab();
    NetLab(const NetLab&) = delete;
    NetLab& operator=(const NetLab&) = delete;

    // Empty when this process may build networks here, else the reason.
    static QString whyNot(bool needNamespaces);

    // Runs `ip` with these arguments; false (see lastError) when it fails.
    bool ip(const QStringList& args);
    // Creates a namespace; returns its full name, empty on failure.
    QString addNamespace(const QString& shortName);

    QString lastError;

private:
    static QString ipTool();
    void removeStale();
    QString tag;
    QStringList namespaces;
};
