#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class SplashWindow;
}

namespace vorlane {

// The start-up splash: picture, product texts and version, in a client area of 492 x 283
// (contentsRect) inside a border of its own. Closes after 3000 ms, on a click in its
// frame, or on any key that produces a character.
class SplashWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DisplayMs = 3000;

    explicit SplashWindow(QWidget *parent = nullptr);
    ~SplashWindow() override;

    QTimer &timer() { return Timer1; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLabels();

    std::unique_ptr<Ui::SplashWindow> ui;
    QTimer Timer1;
};

} // namespace vorlane
