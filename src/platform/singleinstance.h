#pragma once
// One running copy per user: a lock file and a local server in the user's runtime folder. A second
// copy asks the first to come forward and ends.
#include <QObject>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only running copy. Otherwise the running copy has been asked to come
    // forward, and the caller ends.
    bool claim();

signals:
    void activationRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
