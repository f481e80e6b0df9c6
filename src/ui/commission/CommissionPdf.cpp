/*
 * Renders the commissioning report to PDF in memory. The rows and totals are laid out as HTML,
 * handed to a QTextDocument and printed through a QPdfWriter that writes into a QBuffer over a
 * byte array. saveCommissionPdf then stamps the current time and host name and hands the bytes to
 * FileSaver.
 */
#include "CommissionPdf.h"

#include "config/FileSaver.h"

#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSysInfo>
#include <QTextDocument>

namespace vorlane {

QByteArray commissionReportPdf(const QList<CommissionReportRow> &rows, const QString &totals,
                               const QDateTime &when, const QString &hostName)
{
    // Every text that comes from outside (host name, cells, totals) is HTML-escaped, so a tag or
    // "&" in it prints as written instead of changing the table.
    QString html =
        QStringLiteral(
            "<h2>Relatório de comissionamento</h2>"
            "<p>Data: %1<br>Computador: %2</p>"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>")
            .arg(QLocale(QLocale::Portuguese, QLocale::Brazil)
                     .toString(when, QStringLiteral("dd/MM/yyyy HH:mm")),
                 hostName.toHtmlEscaped());
    // The literals are UTF-8, so fromUtf8 keeps the accented headers intact; their order matches
    // the cell order below.
    for (const char *header :
         {"Tag", "Local", "MAC", "IP", "Máscara", "Gateway", "Versão", "Resultado"})
        html += QStringLiteral("<th>%1</th>").arg(QString::fromUtf8(header));
    html += QStringLiteral("</tr>");
    for (const CommissionReportRow &row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : {row.tag, row.location, row.mac, row.ip, row.subnet, row.gateway,
                                    row.version, row.result})
            html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p>%1</p>").arg(totals.toHtmlEscaped());

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Relatório de comissionamento"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // A4 landscape with 15 mm margins gives the eight columns of the full-width table more room.
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QTextDocument document;
    document.setHtml(html);
    document.print(&writer);
    buffer.close();
    return bytes;
}

bool saveCommissionPdf(const QString &path, const QList<CommissionReportRow> &rows,
                       const QString &totals, QString *error)
{
    // Returns FileSaver's result; on failure error carries its reason.
    return FileSaver::save(path,
                           commissionReportPdf(rows, totals, QDateTime::currentDateTime(),
                                               QSysInfo::machineHostName()),
                           FileSaver::Access::Usual, error);
}

} // namespace vorlane
