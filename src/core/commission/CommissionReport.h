#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace vorlane {

// One board's line of a commissioning report, as the report file and a window show it.
struct CommissionReportRow
{
    QString tag;
    QString location;
    QString mac;
    QString ip;
    QString subnet;
    QString gateway;
    QString version;
    QString result; // the outcome's text
    QString detail;
    QDateTime time; // when the board finished

    // The cells in the header's order, the time in ISO 8601 UTC.
    QStringList cells() const;
};

inline constexpr char16_t CommissionReportHeader[] =
    u"Tag;Local;MAC;IP;Máscara;Gateway;Versão;Resultado;Detalhe;Hora";

// The report as CSV in the conventions of the board list's "Salvar lista...", formulas
// defused.
QByteArray commissionReportCsv(const QList<CommissionReportRow> &rows);
// Saves it through FileSaver. False, with the reason.
bool saveCommissionReport(const QString &path, const QList<CommissionReportRow> &rows,
                          QString *error);

} // namespace vorlane
