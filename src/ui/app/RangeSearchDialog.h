#pragma once

#include "discovery/RangeSites.h"
#include "discovery/RangeSweep.h"

#include <QDialog>
#include <memory>

namespace Ui {
class RangeSearchDialog;
}

namespace vorlane {

// "Procurar em faixa...": the ranges typed or a saved site, swept over the direct link, the
// boards found in a table. Choosing one (double click, or "Escolher") closes the window
// accepted, with that board's address in chosenAddress().
class RangeSearchDialog : public QDialog
{
public:
    explicit RangeSearchDialog(QWidget *parent = nullptr,
                               const QString &sitesPath = RangeSites::defaultPath());
    ~RangeSearchDialog() override;

    QString chosenAddress() const { return m_chosen; }
    RangeSweep &sweep() { return m_sweep; }

    static constexpr char16_t ChooseText[] = u"Escolher";

private:
    void search();
    void addBoard(const BoardConfig &record, const ReplyOrigin &origin);
    void choose(int row);
    void setRunning(bool running);

    std::unique_ptr<Ui::RangeSearchDialog> ui;
    RangeSites m_sites;
    RangeSweep m_sweep;
    QString m_chosen;
};

} // namespace vorlane
