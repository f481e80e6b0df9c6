/*
 * An item delegate for the commissioning table. Line-edit editors in address columns get the
 * address key filter. Cells whose WarningRole is true show the warning icon, and cells that carry
 * a ProgressRole value are painted as a progress bar labelled with the cell text and the
 * percentage.
 */
#include "CommissionDelegate.h"

#include "commission/CommissionTable.h"
#include "common/TypedKeyFilter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

namespace vorlane {

CommissionDelegate::CommissionDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_warning(QStringLiteral(":/images/board-warning.svg"))
{}

QWidget *CommissionDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only line edits get the filter; any other editor is returned unchanged.
    if (CommissionTable::isAddress(index.column()) && qobject_cast<QLineEdit *>(editor))
        TypedKeyFilter::install(editor, KeyFilterKind::Address);
    return editor;
}

void CommissionDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(CommissionTable::WarningRole).toBool()) {
        option->icon = m_warning;
        // The icon alone is not enough: without HasDecoration the style leaves no room for it and
        // does not draw it.
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
}

void CommissionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QVariant progress = index.data(CommissionTable::ProgressRole);
    if (!progress.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionProgressBar bar;
    bar.rect = option.rect.adjusted(1, 1, -1, -1);
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = progress.toInt();
    // For example, a cell reading Writing with progress 40 shows "Writing 40%".
    bar.text = QStringLiteral("%1 %2%").arg(index.data().toString()).arg(bar.progress);
    bar.textVisible = true;
    bar.state = option.state | QStyle::State_Horizontal;
    const QWidget *widget = option.widget;
    // Falls back to the application style when the option names no widget.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

} // namespace vorlane
