#pragma once

#include "config/ConfigFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorlane {

// One row of a commissioning plan: a board by its MAC and what it must hold.
struct PlanRow
{
    int line = 0; // the line of the file where the row starts
    QString mac;  // the MAC text, "02:1A:0B:C4:00:FF"
    QString tag;  // free text of the plant, never sent
    QString location;
    // The row's field cells as --set takes them ("Port=4002"), in column order; empty cells
    // keep the value and are not here.
    QStringList settings;
    QString templatePath; // absolute; empty for none
    QString firmwarePath; // absolute; empty for none
    QString firmwareVersion;
    // Every cell as read, one per column, so that the plan can be shown and saved again.
    QStringList cells;

    // The row's IP cell, or empty.
    QString ipCell() const;
};

// A plan as read: its columns (as the header names them, fields by their own name) and rows,
// with the templates that the rows name, each read once.
struct CommissionPlan
{
    QString fileName; // as messages name the file
    QStringList columns;
    QList<PlanRow> rows;
    QHash<QString, ConfigFileContents> templates; // by absolute path
};

// The plan as CSV in the conventions of the board list's "Salvar lista...": UTF-8 with a
// byte-order mark, ';' between cells, CRLF line ends, RFC 4180 quoting, a header row. The
// cells stay as written: the tool reads them back.
QByteArray planCsv(const QStringList &columns, const QList<QStringList> &rows);
QByteArray planCsv(const CommissionPlan &plan);

} // namespace vorlane
