/*
 * Turns commissioning report rows into CSV cells under the fixed report header, through planCsv,
 * and saves the bytes with FileSaver.
 */
#include "CommissionReport.h"

#include "CommissionPlan.h"
#include "config/FileSaver.h"

namespace vorlane {

QStringList CommissionReportRow::cells() const
{
    // The cell order must follow the columns of CommissionReportHeader. The time is written in
    // UTC, in ISO form.
    return {tag,     location, mac,    ip,     subnet,
            gateway, version,  result, detail, time.toUTC().toString(Qt::ISODate)};
}

QByteArray commissionReportCsv(const QList<CommissionReportRow> &rows)
{
    QList<QStringList> cells;
    for (const CommissionReportRow &row : rows)
        cells << row.cells();
    // The header is held as UTF-16 text; splitting it on ';' gives the column names.
    return planCsv(QString::fromUtf16(CommissionReportHeader).split(QLatin1Char(';')), cells);
}

bool saveCommissionReport(const QString &path, const QList<CommissionReportRow> &rows,
                          QString *error)
{
    return FileSaver::save(path, commissionReportCsv(rows), FileSaver::Access::Usual, error);
}

} // namespace vorlane
