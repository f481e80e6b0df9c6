#include "SplashWindow.h"

#include "BuildInfo.h"
#include "app/VersionText.h"
#include "ui_SplashWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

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

// A raised dialog frame, outside in: light over dark shadow, highlight over shadow, then a
// face-coloured line round the client area. Fixed colours, so it looks alike everywhere.
constexpr int BorderWidth = 3;

void drawDialogBorder(QPainter &painter, QRect rect)
{
    struct Ring
    {
        QColor topLeft;
        QColor bottomRight;
    };
    const Ring rings[BorderWidth] = {{QColor(0xD4, 0xD0, 0xC8), QColor(0x40, 0x40, 0x40)},
                                     {QColor(0xFF, 0xFF, 0xFF), QColor(0x80, 0x80, 0x80)},
                                     {QColor(0xD4, 0xD0, 0xC8), QColor(0xD4, 0xD0, 0xC8)}};
    for (const Ring &ring : rings) {
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), ring.topLeft);
        painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), ring.topLeft);
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), ring.bottomRight);
        painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), ring.bottomRight);
        rect.adjust(1, 1, -1, -1);
    }
}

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
    // The form's places count in the client area, which lies inside the drawn border.
    setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    setFixedSize(492 + 2 * BorderWidth, 283 + 2 * BorderWidth);
    ui->Frame1->move(ui->Frame1->pos() + contentsRect().topLeft());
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

    fillLabels();

    // A coarse timer may fire up to 5 % early; the splash stays its full three seconds.
    Timer1.setTimerType(Qt::PreciseTimer);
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

void SplashWindow::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    drawDialogBorder(painter, rect());
}

void SplashWindow::keyPressEvent(QKeyEvent *event)
{
    // Any key that produces a character closes the splash; modifiers alone do not.
    if (!event->text().isEmpty()) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool SplashWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vorlane
