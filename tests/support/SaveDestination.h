#pragma once
// A destination that a save must refuse, laid out in a scratch folder: a file of someone
// else's ("target", holding "kept"), an empty "folder", and, at "path", a link to it, a link to
// nothing, a link to a folder, a folder, or a named pipe. After the refusal, targetKept() tells
// whether the file behind the link is as it was.
#include <QDir>
#include <QFile>
#include <QString>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace vorlane::test {

struct SaveDestination
{
    // Whether this system lets a test lay out that kind: on Windows QFile::link makes a
    // shortcut, an ordinary file, and there are no FIFOs.
    static bool canMake(const QString &kind)
    {
#ifdef Q_OS_WIN
        return kind == QLatin1String("folder");
#else
        Q_UNUSED(kind);
        return true;
#endif
    }

    // kind: "link", "dangling", "folder-link", "folder" or "fifo".
    SaveDestination(const QString &folder, const QString &kind)
        : target(QDir(folder).filePath(QStringLiteral("someone-elses")))
        , path(QDir(folder).filePath(QStringLiteral("destination")))
        , nowhere(QDir(folder).filePath(QStringLiteral("nowhere")))
    {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write("kept") != 4)
            return;
        file.close();
        // Present in every layout, so that a save that wrote into it would show.
        const QString subfolder = QDir(folder).filePath(QStringLiteral("folder"));
        if (!QDir().mkdir(subfolder) || !canMake(kind))
            return;
        if (kind == QLatin1String("link"))
            ok = QFile::link(target, path);
        else if (kind == QLatin1String("dangling"))
            ok = QFile::link(nowhere, path);
        else if (kind == QLatin1String("folder-link"))
            ok = QFile::link(subfolder, path);
        else if (kind == QLatin1String("folder"))
            ok = QDir().mkdir(path);
#ifndef Q_OS_WIN
        else if (kind == QLatin1String("fifo"))
            ok = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
    }

    bool targetKept() const
    {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "kept" &&
               !QFile::exists(nowhere);
    }

    QString target;
    QString path;
    QString nowhere;
    bool ok = false;
};

} // namespace vorlane::test
