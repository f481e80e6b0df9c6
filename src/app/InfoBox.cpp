/*
 * Shows information prompts either through a hook or through a modal box. The hook lives in one
 * function-local static, so setInfoHook and ShowInfo share it for the life of the process.
 */
#include "InfoBox.h"

#include <QApplication>
#include <QMessageBox>

namespace vorlane {
namespace {

InfoHook &infoHook()
{
    static InfoHook hook;
    return hook;
}

} // namespace

void ShowInfo(const QString &prompt)
{
    // When a hook is set it replaces the box entirely.
    if (infoHook()) {
        infoHook()(prompt);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kalvor Zel Information"), prompt,
                    QMessageBox::Ok, QApplication::activeWindow());
    // Application modality blocks every window until OK is pressed.
    box.setWindowModality(Qt::ApplicationModal);
    box.raise();
    box.activateWindow();
    box.exec();
}

void setInfoHook(InfoHook hook)
{
    infoHook() = std::move(hook);
}

} // namespace vorlane
