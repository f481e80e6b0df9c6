#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vorlane {

// What the commissioning window asks through dialogs: the files of its buttons and cells,
// and the first address of the numbering. Each answer is empty when the user cancelled.
// Tests replace them.
struct CommissionFileDialogs
{
    std::function<QString(QWidget *owner)> openPlan;
    std::function<QString(QWidget *owner)> savePlan;
    // The report: CSV, or PDF when the name ends in ".pdf".
    std::function<QString(QWidget *owner)> saveReport;
    std::function<QString(QWidget *owner)> chooseTemplate;
    std::function<QString(QWidget *owner)> chooseFirmware;
    std::function<std::optional<QString>(QWidget *owner)> firstAddress;

    static CommissionFileDialogs standard();
};

} // namespace vorlane
