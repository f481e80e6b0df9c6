/*
 * Shows the prompt in an application-modal box over the active window, or with no parent when none
 * is active, and blocks until OK.
 */
#include "InfoBox.h"

#include <QApplication>
#include <QMessageBox>

namespace vorlane {

void ShowInfo(const QString &prompt)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kalvor Zel Information"), prompt,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.raise();
    box.activateWindow();
    box.exec();
}

} // namespace vorlane
