#pragma once

#include <QTreeWidget>

namespace vorlane {

// The board list's view. A key that moves the current row (arrows, Home, End, the page
// keys, typing a row's first characters) selects that row and reports it, so that it is
// taken into the editor as a click takes it; a row made current from code is not reported.
class BoardTree : public QTreeWidget
{
    Q_OBJECT

public:
    using QTreeWidget::QTreeWidget;

Q_SIGNALS:
    void rowMovedByKey(QTreeWidgetItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace vorlane
