#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

namespace vorlane {

// The cells of the commissioning table: the address cells edited with the address boxes'
// key rule, the state with the board list's warning image and, while a stream runs, a
// progress bar.
class CommissionDelegate : public QStyledItemDelegate
{
public:
    explicit CommissionDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QIcon m_warning;
};

} // namespace vorlane
