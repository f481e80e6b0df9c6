#pragma once

#include "commission/CommissionReport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace vorlane {

// The commissioning report as a printable PDF: a title, the date, this computer's name, a
// table with one row per board (Tag, Local, MAC, IP, Máscara, Gateway, Versão, Resultado)
// and the totals.
QByteArray commissionReportPdf(const QList<CommissionReportRow> &rows, const QString &totals,
                               const QDateTime &when, const QString &hostName);
// Saves it through FileSaver, dated now, with this computer's name. False, with the reason.
bool saveCommissionPdf(const QString &path, const QList<CommissionReportRow> &rows,
                       const QString &totals, QString *error);

} // namespace vorlane
