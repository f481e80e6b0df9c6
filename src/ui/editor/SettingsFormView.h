#pragma once

#include "editor/RecordDisplay.h"
#include "editor/SettingsReader.h"

class QComboBox;
class QLineEdit;

namespace vorlane {

class SettingsForm;

// The record display's and the write's view of the settings widgets.
class SettingsFormView : public SettingsView
{
public:
    explicit SettingsFormView(SettingsForm &form);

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

    // What the controls hold now, for the write.
    FormValues values() const;

    QLineEdit *textBox(Text box) const;
    QLineEdit *addressBox(AddressBox box) const;
    QComboBox *list(List list) const;

private:
    SettingsForm &m_form;
};

} // namespace vorlane
