#pragma once

#include <QTabBar>

namespace vorlane {

// A tab strip that draws its tabs and, below them, the pane's frame over the rest of its
// area. The pages themselves are separate frames laid over the strip.
class TabStrip : public QTabBar
{
    Q_OBJECT

public:
    explicit TabStrip(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vorlane
