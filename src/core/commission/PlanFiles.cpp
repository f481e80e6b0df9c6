/*
 * Maps a plan's Template and Firmware cells to files and back. planFile resolves a cell against
 * the plan's folder and, for InsideFolder, refuses absolute paths, hidden names and anything that
 * ends outside the folder, checked first by the names as written and again after links are
 * resolved. planCell goes the other way: it makes a chosen path relative to the folder and then
 * runs it through planFile, so that the text it writes is accepted when the plan is read back.
 */
#include "PlanFiles.h"

#include <QDir>
#include <QFileInfo>

namespace vorlane {
namespace {

// As the file dialogs hide them: a name that starts with a dot. "." and ".." are steps.
bool hasHiddenPart(const QString &relative)
{
    const QStringList parts = QDir::fromNativeSeparators(relative).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1Char('.')) && part != QLatin1String(".") &&
            part != QLatin1String(".."))
            return true;
    }
    return false;
}

bool leaves(const QString &relative)
{
    // The path is relative to the plan's folder, so it leaves when it climbs out first: "../x" and
    // ".." leave, while "a/b" stays.
    return relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) ||
           QDir::isAbsolutePath(relative);
}

PlanFile refused(const QString &problem)
{
    return {{}, problem};
}

QString outsideProblem()
{
    return QStringLiteral("o arquivo fica fora da pasta do plano");
}

} // namespace

PlanFile planFile(const QString &folder, const QString &cell, PlanFiles files)
{
    const QDir dir(folder);
    const QString path = QDir::cleanPath(dir.absoluteFilePath(cell));
    // The user's own choices are taken as the cleaned absolute path, without any of the checks
    // below.
    if (files == PlanFiles::AsChosen)
        return {path, {}};
    if (QDir::isAbsolutePath(cell))
        return refused(QStringLiteral("caminho absoluto não é aceito; dê o caminho a partir "
                                      "da pasta do plano"));
    if (hasHiddenPart(cell))
        return refused(QStringLiteral("arquivos ocultos não são aceitos"));
    const QString outside = outsideProblem();
    // The first check uses the names as written: the cell "a/../../x" cleans to a path one level
    // above the folder and is refused here.
    if (leaves(dir.relativeFilePath(path)))
        return refused(outside);
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    // A missing file has no canonical path, so it is taken unresolved and reading it later reports
    // its own error.
    if (target.isEmpty())
        return {path, {}};
    // The second check runs after links are resolved: a link inside the folder that points outside
    // it, or to a hidden file, is refused.
    const QString relative = QDir(dir.canonicalPath()).relativeFilePath(target);
    if (leaves(relative))
        return refused(outside);
    if (hasHiddenPart(relative))
        return refused(QStringLiteral("o caminho leva a um arquivo oculto, que não é aceito"));
    if (!QFileInfo(target).isFile())
        return refused(QStringLiteral("não é um arquivo comum"));
    return {target, {}};
}

PlanCell planCell(const QString &folder, const QString &path)
{
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    const QString absoluteFolder = QDir::cleanPath(QDir(folder).absolutePath());
    const QString canonicalFolder = QDir(folder).canonicalPath();
    // A file that is gone has no links to resolve: it is placed by the names as written.
    const QString relative =
        target.isEmpty() || canonicalFolder.isEmpty()
            ? QDir(absoluteFolder).relativeFilePath(QDir::cleanPath(info.absoluteFilePath()))
            : QDir(canonicalFolder).relativeFilePath(target);
    if (leaves(relative))
        return {path, outsideProblem()};
    // What the plan's reader would say of the cell, so that the text written is read back.
    if (const PlanFile read = planFile(folder, relative, PlanFiles::InsideFolder);
        !read.problem.isEmpty())
        return {path, read.problem};
    return {relative, {}};
}

} // namespace vorlane
