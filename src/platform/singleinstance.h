#pragma once
// One running copy per user session and per program folder: a lock in the user's runtime folder,
// with a local server beside it, and a lock on the program folder itself. A second copy in the same
// session asks the first to come forward and ends; a second copy on the same program folder (from
// another session) ends too.
#include <QObject>
#include <functional>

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
    // Whether the program folder is locked. A claimed copy runs without that lock when the folder's
    // file system has no locks; the session's lock still keeps a second copy away.
    bool folderLocked() const { return m_folderLock >= 0; }

    // Tests: the call that takes a lock (flock on the descriptor of the file or folder at the path;
    // answers 0, or -1 with errno set). An empty function restores flock.
    using LockCall = std::function<int(const QString &path, int fd)>;
    static void setLockCall(LockCall call);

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
