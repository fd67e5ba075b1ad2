// Every rename that puts a file in place (a note, settings.ini, the delete store) is followed by a
// sync of its folder: without it a power cut can undo the rename and bring back the older file.
// rename() and fsync() are observed by wrapping the C library's own in this test program.
#include "support/notes.h"
#include "support/testprogram.h"

#include <QAction>
#include <QFile>
#include <QtTest>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId &other) const { return device == other.device && inode == other.inode; }
};

struct Event {
    bool rename; // else a folder's fsync
    FolderId folder;
    QString path; // the rename's new name
};

bool recording = false;
QList<Event> events;

bool folderOf(const char *path, FolderId &id)
{
    QByteArray folder(path);
    const qsizetype slash = folder.lastIndexOf('/');
    folder = slash < 0 ? QByteArray(".") : folder.left(qMax<qsizetype>(slash, 1));
    struct stat st;
    if (::stat(folder.constData(), &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// The renamed names whose folder was not synced before the next rename.
QStringList unsyncedRenames()
{
    QStringList unsynced;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (!events[i].rename)
            continue;
        bool synced = false;
        for (qsizetype j = i + 1; j < events.size() && !events[j].rename && !synced; ++j)
            synced = events[j].folder == events[i].folder;
        if (!synced)
            unsynced << events[i].path;
    }
    return unsynced;
}

QStringList renamed(const TestProgram &program)
{
    QStringList names;
    for (const Event &event : events)
        if (event.rename)
            names << event.path.mid(program.folder().size());
    return names;
}

void startRecording()
{
    events.clear();
    recording = true;
}

} // namespace

extern "C" int rename(const char *from, const char *to)
{
    static const auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    FolderId id;
    if (recording && result == 0 && folderOf(to, id))
        events.append({true, id, QFile::decodeName(to)});
    return result;
}

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st;
    if (recording && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        events.append({false, {st.st_dev, st.st_ino}, QString()});
    return real(fd);
}

class TestFolderSync : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { recording = false; }

    void savesSyncTheirFolders()
    {
        TestProgram program;
        program.start();
        newNote();
        newNote();
        startRecording();
        FormMain->SaveAllNotes();
        FormMain->SaveSettings();
        QCOMPARE(renamed(program), QStringList({"note/1.txt", "note/2.txt", "settings.ini"}));
        QCOMPARE(unsyncedRenames(), QStringList());
    }

    void deleteAndUndeleteSyncTheStore()
    {
        TestProgram program;
        program.start();
        newNote();
        program.writeBytes("note/1.wav", "RIFF-memo");
        startRecording();
        deleteNote(1);
        QCOMPARE(renamed(program), QStringList({"note/1.txt", "note/delete.txt", "note/delete.wav"}));
        QCOMPARE(unsyncedRenames(), QStringList());

        startRecording();
        FormMain->menuUndeleteLastNote->trigger();
        QVERIFY(FormMain->NoteUsed[1]);
        QCOMPARE(renamed(program), QStringList({"note/1.txt", "note/1.wav"}));
        QCOMPARE(unsyncedRenames(), QStringList());
        QVERIFY(program.errors.isEmpty());
    }
};

QTEST_MAIN(TestFolderSync)
#include "test_foldersync.moc"
