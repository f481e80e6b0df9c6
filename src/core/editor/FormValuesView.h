#pragma once

#include "ChoiceLists.h"
#include "RecordDisplay.h"
#include "SettingsReader.h"

#include <array>
#include <vector>

namespace vorlane {

// The settings controls without widgets: what a display puts into them, held as the plain
// values that a write reads. The choice lists hold their entries and the data-bits rule
// rebuilds the parity list, as the window's do; the version gates leave a block out of
// reach. It starts as the window's controls do after start-up.
class FormValuesView : public SettingsView
{
public:
    FormValuesView();

    void setText(Text box, const QString &text) override;
    void setChecked(Check box, bool on) override;
    void selectIpMethod(int method) override;
    void selectClientMode(int code) override;
    int entryCount(List list) const override;
    QString entryText(List list, int position) const override;
    int entryData(List list, int position) const override;
    void selectEntry(List list, int position) override;
    void applySerialConfigGate(const SerialConfigBlock &block) override;
    void applyTcpPasswordGate(const TcpPasswordBlock &block) override;

    // Picks the entry with this text, as a user would; false when the list has none.
    bool selectEntryText(List list, const QString &text);
    void setSerialConfigEnabled(bool on) { m_values.serialConfigEnabled = on; }
    void setSerialConfigCode(const std::array<QString, 3> &code)
    {
        m_values.serialConfigCode = code;
    }
    void setTcpPasswordEnabled(bool on) { m_values.tcpPasswordEnabled = on; }
    void setTcpPassword(const QString &text) { m_values.tcpPassword = text; }

    // Whether the version-dependent blocks can be edited for the board shown.
    bool serialConfigUsable() const { return m_serialConfigUsable; }
    bool tcpPasswordUsable() const { return m_tcpPasswordUsable; }

    const FormValues &values() const { return m_values; }

private:
    std::vector<ChoiceEntry> &entries(List list);
    const std::vector<ChoiceEntry> &entries(List list) const;
    std::optional<int> &selection(List list);

    FormValues m_values;
    std::array<std::vector<ChoiceEntry>, 5> m_lists;
    bool m_serialConfigUsable = true;
    bool m_tcpPasswordUsable = true;
};

} // namespace vorlane
