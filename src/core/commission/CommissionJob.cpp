/*
 * Gives each job the bytes of the firmware file it names. Each path is read at most once and its
 * result is cached, so every job naming that file gets the same bytes. When the file cannot be
 * opened, is larger than MaxFirmwareLength or reads short, those jobs all get nullopt.
 */
#include "CommissionJob.h"

#include "firmware/FirmwareChecks.h"

#include <QFile>
#include <QHash>

namespace vorlane {

void readFirmwareFiles(QList<CommissionJob> &jobs)
{
    // A failed read is cached as nullopt too, so later jobs with that path do not retry the file.
    QHash<QString, std::optional<QByteArray>> read;
    for (CommissionJob &job : jobs) {
        // Jobs without a file, or with bytes already set, are left as they are.
        if (job.firmwarePath.isEmpty() || job.firmwareBytes)
            continue;
        auto it = read.find(job.firmwarePath);
        if (it == read.end()) {
            QFile file(job.firmwarePath);
            std::optional<QByteArray> bytes;
            if (file.open(QIODevice::ReadOnly) && file.size() <= MaxFirmwareLength) {
                bytes = file.readAll();
                // A file that shrank or failed while read gives no image.
                if (bytes->size() != file.size())
                    bytes.reset();
            }
            it = read.insert(job.firmwarePath, bytes);
        }
        job.firmwareBytes = *it;
    }
}

} // namespace vorlane
