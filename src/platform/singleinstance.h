#pragma once
// One running copy per user session and per program folder: a lock in the user's runtime folder,
// with a local server beside it, and a lock beside the program's notes. A second copy in the same
// session asks the first to come forward and ends; a second copy on the same program folder (from
// another session) ends too.
#include <QObject>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum Claim {
        Claimed, // this is the only running copy
        Running, // another live copy holds a lock; it has been asked to come forward where it can be
        Failed,  // a lock could not be taken for another cause (see errorText())
    };

    // `programFolder` empty: only the session's lock.
    explicit SingleInstance(const QString &name, const QString &programFolder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    // The folder whose lock failed and the cause, for the user.
    QString errorText() const { return m_error; }

    // Gives up the locks and the local server of the copy that claimed them (if any), so that a copy
    // started next does not wait for this process to be torn down.
    static void releaseClaimed();

signals:
    void activationRequested();

private:
    void release();

    QString m_name;
    QString m_programFolder;
    QString m_error;
    int m_sessionLock = -1;
    int m_folderLock = -1;
    QLocalServer *m_server = nullptr;
};
