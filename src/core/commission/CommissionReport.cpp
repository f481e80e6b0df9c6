/*
 * Turns commissioning rows into report CSV. Each row's cells() gives ten strings in the header's
 * order, and commissionReportCsv splits the header at semicolons and hands both to csvDocument
 * under the Report field rules. saveCommissionReport writes those bytes through FileSaver.
 */
#include "CommissionReport.h"

#include "config/FileSaver.h"
#include "protocol/CsvText.h"

namespace vorlane {

QStringList CommissionReportRow::cells() const
{
    // The time is converted to UTC before ISO formatting, so the report reads the same whatever
    // the local zone.
    return {tag,     location, mac,    ip,     subnet,
            gateway, version,  result, detail, time.toUTC().toString(Qt::ISODate)};
}

QByteArray commissionReportCsv(const QList<CommissionReportRow> &rows)
{
    QList<QStringList> cells;
    for (const CommissionReportRow &row : rows)
        cells << row.cells();
    return csvDocument(QString::fromUtf16(CommissionReportHeader).split(QLatin1Char(';')), cells,
                       CsvFields::Report);
}

bool saveCommissionReport(const QString &path, const QList<CommissionReportRow> &rows,
                          QString *error)
{
    return FileSaver::save(path, commissionReportCsv(rows), FileSaver::Access::Usual, error);
}

} // namespace vorlane
