#pragma once
// A destination that a save must refuse, laid out in a scratch folder: a file of someone
// else's ("target", holding "kept"), an empty "folder", and, at "path", a link to it, a link to nothing, a link
// to a folder, a folder, or a named pipe. After the refusal, targetKept() tells whether the
// file behind the link is as it was.
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace vorlane::test {

struct SaveDestination
{
    // kind: "link", "dangling", "folder-link", "folder" or "fifo".
    SaveDestination(const QString &folder, const QString &kind)
        : target(QDir(folder).filePath(QStringLiteral("someone-elses"))),
          path(QDir(folder).filePath(QStringLiteral("destination"))),
          nowhere(QDir(folder).filePath(QStringLiteral("nowhere")))
    {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write("kept") != 4)
            return;
        file.close();
        // Present in every layout, so that a save that wrote into it would show.
        const QString subfolder = QDir(folder).filePath(QStringLiteral("folder"));
        if (!QDir().mkdir(subfolder))
            return;
        if (kind == QLatin1String("link"))
            ok = QFile::link(target, path);
        else if (kind == QLatin1String("dangling"))
            ok = QFile::link(nowhere, path);
        else if (kind == QLatin1String("folder-link"))
            ok = QFile::link(subfolder, path);
        else if (kind == QLatin1String("folder"))
            ok = QDir().mkdir(path);
        else if (kind == QLatin1String("fifo"))
            ok = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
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
