/*
 * Runs a frameless splash dialog that fills its labels from the build information and sizes them
 * to their text. It closes itself through accept after DisplayMs, on a mouse press anywhere inside
 * its frame, or on a key that produces a character. Fonts are set before the labels are filled
 * because sizeToText measures each label with its current font.
 */
#include "SplashWindow.h"

#include "BuildInfo.h"
#include "VersionText.h"
#include "ui_SplashWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vorlane {
namespace {

// Right-aligned labels that size themselves to their text keep their right edge on the
// frame's right margin, where the copyright line ends.
constexpr int RightMargin = 465;

QFont arial(qreal points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// adjustSize resizes the label to fit its text. With keepRightEdge the label is then moved so that
// its right edge stays at 465; for example, a label 120 pixels wide ends up at x = 345.
void sizeToText(QLabel *label, bool keepRightEdge)
{
    label->adjustSize();
    if (keepRightEdge)
        label->move(RightMargin - label->width(), label->y());
}

} // namespace

SplashWindow::SplashWindow(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::SplashWindow>())
{
    ui->setupUi(this);
    setFixedSize(492, 283);
    // The filter covers the frame and every widget that exists under it after setupUi, so a press
    // on any label also closes the splash; widgets added later are not covered.
    ui->Frame1->installEventFilter(this);
    const auto children = ui->Frame1->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);

    ui->lblProductName->setFont(arial(32.25, true));
    ui->lblCompanyProduct->setFont(arial(12, true));
    QPalette darkBlue = ui->lblCompanyProduct->palette();
    darkBlue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x40));
    ui->lblCompanyProduct->setPalette(darkBlue);
    ui->lblPlatform->setFont(arial(15.75, true));
    ui->lblVersion->setFont(arial(12, true));
    for (QLabel *small : {ui->lblCompany, ui->lblCopyright, ui->lblWarning})
        small->setFont(arial(8.25, false));

    // Runs after the fonts are set; sizing the labels earlier would measure them with the wrong
    // font.
    fillLabels();

    // A coarse timer may fire up to 5 % early; the splash stays its full three seconds.
    Timer1.setTimerType(Qt::PreciseTimer);
    // A single shot means the timeout calls accept only once.
    Timer1.setSingleShot(true);
    Timer1.setInterval(DisplayMs);
    connect(&Timer1, &QTimer::timeout, this, &QDialog::accept);
    Timer1.start();
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::fillLabels()
{
    ui->lblVersion->setText(splashVersionLine());
    ui->lblCopyright->setText(QString::fromUtf8(build::LegalCopyright));
    ui->lblCompany->setText(QString::fromUtf8(build::CompanyName));
    ui->lblWarning->setText(QString::fromUtf8(build::LegalTrademarks));
    ui->lblPlatform->setText(builtPlatformText());
    ui->lblCompanyProduct->setText(QString::fromUtf8(build::ProductName));
    ui->lblProductName->setText(QString::fromUtf8(build::AppTitle));

    sizeToText(ui->lblProductName, false);
    sizeToText(ui->lblCompanyProduct, true);
    sizeToText(ui->lblPlatform, true);
    sizeToText(ui->lblVersion, true);
}

void SplashWindow::keyPressEvent(QKeyEvent *event)
{
    // Any key that produces a character closes the splash; modifiers alone do not.
    if (!event->text().isEmpty()) {
        accept();
        return;
    }
    // Keys that produce no text get QDialog's usual handling.
    QDialog::keyPressEvent(event);
}

bool SplashWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        accept();
        // Returning true consumes the press, so the child widget never sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vorlane
