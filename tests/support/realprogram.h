#pragma once
// The real executable run from a temporary program folder of its own (a copy of the executable and
// an empty note/), each run with a fresh runtime folder under the offscreen platform.
#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class RealProgram {
public:
    explicit RealProgram(const QString &executable);
    // Kills the copies still running.
    ~RealProgram();

    QString folder() const; // with a final "/"
    QString path(const QString &relative) const { return folder() + relative; }

    // Starts a copy with a runtime folder of its own (or the one given).
    QProcess *start(const QString &runtimeFolder = QString());
    // The environment of a run: offscreen, its own runtime folder and configuration folder.
    static QProcessEnvironment environment(const QString &runtimeFolder);
    // A fresh folder that lives as long as this object.
    QString newFolder();

    void writeBytes(const QString &relative, const QByteArray &bytes);
    QByteArray readBytes(const QString &relative) const;

    // A note file: the values of a plain shown note, its title and one text line, with LF or CR LF
    // line ends. The program loads either and writes CR LF.
    static QByteArray noteBytes(int n, bool crlf);

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Makes a folder read-only for this process: no entry can be made, renamed or removed in it. For
// root, whom permissions do not stop, the folder is made immutable. False when neither works here.
bool makeReadOnly(const QString &folder);
void makeWritable(const QString &folder);
