#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <cstdio>
#include <utility>

namespace vorlane::fuzz {

// A seed's file name and its bytes.
using Seeds = QList<std::pair<const char *, QByteArray>>;

// A seed maker's command line and output: the one DIR argument, created if need be, and a
// file for each seed in it. Returns the exit status: 2 for a wrong command line, 1 when a
// file could not be written.
inline int writeSeedFiles(int argc, char *argv[], const char *usage, const Seeds &seeds)
{
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    for (const auto &[name, bytes] : seeds) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}

} // namespace vorlane::fuzz
