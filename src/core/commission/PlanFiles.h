#pragma once

#include <QString>

namespace vorlane {

// Where the files that a plan's Template and Firmware cells name may lie.
enum class PlanFiles
{
    // A plan file may come from someone else: a relative path to a regular, visible file
    // inside the plan's folder, after links are resolved, so that a plan cannot send one of
    // the user's private files to a board.
    InsideFolder,
    // The window's own rows: the files its user chose.
    AsChosen,
};

// The file that a cell names, or why it is refused ("problem" empty when taken). A file that
// does not exist is taken: reading it fails with its own message.
struct PlanFile
{
    QString path;
    QString problem;
};
PlanFile planFile(const QString &folder, const QString &cell, PlanFiles files);

// How a plan saved in folder names the file at path: relative to the folder when a plan read
// from there takes it (PlanFiles::InsideFolder), so that the plan moves with its folder; else
// the path as given and why a plan read from the folder refuses it.
struct PlanCell
{
    QString text;
    QString problem;
};
PlanCell planCell(const QString &folder, const QString &path);

} // namespace vorlane
