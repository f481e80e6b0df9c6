/*
 * Owns the settings form and its view and drives them for the main window. The constructor
 * installs the field rules with the editor as their context, and fillChoiceLists fills the serial
 * lists without running those rules. The tab methods show one of three frames at a time. showBoard
 * or showRecord display a configuration and keep where it stopped, so focusDisplayStop can later
 * put focus on that control.
 */
#include "SettingsEditor.h"

#include "FieldRules.h"
#include "RoleColours.h"
#include "SettingsForm.h"
#include "SettingsFormView.h"
#include "editor/ChoiceLists.h"
#include "editor/RecordDisplay.h"

#include <QSignalBlocker>

namespace vorlane {
namespace {

void fill(QComboBox *list, const std::vector<ChoiceEntry> &entries)
{
    // Adding to an empty list selects its first entry; the lists start blank, and no rule
    // may run while they are filled.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const ChoiceEntry &entry : entries)
        list->addItem(entry.text, entry.data);
    // Index -1 leaves the list blank until a value is displayed.
    list->setCurrentIndex(-1);
}

} // namespace

SettingsEditor::SettingsEditor(const WindowControls &controls, QWidget *framesParent,
                               QObject *parent)
    : QObject(parent)
    , m_form(std::make_unique<SettingsForm>(controls, framesParent))
    , m_view(std::make_unique<SettingsFormView>(*m_form))
{
    FieldRules::install(*m_form, this);
}

SettingsEditor::~SettingsEditor() = default;

void SettingsEditor::fillChoiceLists()
{
    const auto &s = m_form->serial;
    fill(s.cboSpeed, speedEntries());
    fill(s.cboDataBits, dataBitsEntries());
    fill(s.cboStopBits, stopBitsEntries());
    fill(s.cboParity, parityEntries());
    fill(s.cboFlow, flowEntries());
}

void SettingsEditor::placeTabFrames(const QRect &tabStrip)
{
    // All three frames share one spot below the strip; a strip at (10, 40) puts them at (18, 64).
    // Only frame 1 is shown.
    for (int index = 1; index <= 3; ++index)
        frameTab(index)->move(tabStrip.left() + 8, tabStrip.top() + 24);
    m_tabIndex = 1;
    frameTab(1)->show();
}

void SettingsEditor::disableDirectAddress()
{
    setEnabledByRole(m_form->top.txtDirectIP, false);
}

void SettingsEditor::switchToTab(int n)
{
    if (n == m_tabIndex)
        return;
    QFrame *shown = frameTab(n);
    // An index without a frame leaves the shown tab and m_tabIndex as they were.
    if (!shown)
        return;
    shown->show();
    if (QFrame *hidden = frameTab(m_tabIndex))
        hidden->hide();
    m_tabIndex = static_cast<std::int16_t>(n);
}

QFrame *SettingsEditor::frameTab(int index) const
{
    return m_form->frameTab(index);
}

bool SettingsEditor::showBoard(SessionState &session, BoardDiscovery &discovery, const QString &key)
{
    return displayBoard(session, discovery, *m_view, key, &m_displayStop);
}

bool SettingsEditor::showRecord(const BoardConfig &record)
{
    const DisplayResult shown = displayRecord(record, *m_view);
    // The stop is kept whether or not the display succeeded; the next focusDisplayStop uses it.
    m_displayStop = shown.stop;
    return bool(shown);
}

bool SettingsEditor::focusDisplayStop()
{
    // There is nothing to focus when no display stopped on a control.
    if (!m_displayStop)
        return false;
    QWidget *control = nullptr;
    switch (*m_displayStop) {
    case DisplayStop::ClientMode:
        // No button stands for the code: the group's selected button, or its first.
        control = m_form->clientModeButton(0);
        for (int code = 0; code <= 2; ++code) {
            if (m_form->clientModeButton(code)->isChecked())
                control = m_form->clientModeButton(code);
        }
        break;
    case DisplayStop::Speed:
        control = m_view->list(SettingsView::List::Speed);
        break;
    case DisplayStop::DataBits:
        control = m_view->list(SettingsView::List::DataBits);
        break;
    case DisplayStop::StopBits:
        control = m_view->list(SettingsView::List::StopBits);
        break;
    case DisplayStop::Parity:
        control = m_view->list(SettingsView::List::Parity);
        break;
    case DisplayStop::Flow:
        control = m_view->list(SettingsView::List::Flow);
        break;
    }
    // A disabled window cannot take focus, so the stop is kept for a later call.
    if (!control->window()->isEnabled())
        return false;
    for (int n = 1; n <= 3; ++n) {
        if (!frameTab(n)->isAncestorOf(control))
            continue;
        // The tab holding control is brought up through m_showTab when it is set, and otherwise by
        // switchToTab.
        if (m_showTab)
            m_showTab(n);
        else
            switchToTab(n);
    }
    control->setFocus(Qt::OtherFocusReason);
    // Focus did not land, so the stop stays for another try; only a success clears it.
    if (control->window()->focusWidget() != control)
        return false;
    m_displayStop.reset();
    return true;
}

FormValues SettingsEditor::values() const
{
    return m_view->values();
}

void SettingsEditor::focusAddressBox(AddressBox box)
{
    QLineEdit *edit = m_view->addressBox(box);
    // Focus goes to the box only when it is enabled and tab 1 is on show.
    if (edit->isEnabled() && m_tabIndex == 1)
        edit->setFocus();
}

RequestRoute SettingsEditor::route() const
{
    return {m_form->top.chkDirect->isChecked(), m_form->top.txtDirectIP->text()};
}

QLineEdit *SettingsEditor::ipBox() const
{
    return m_form->network.txtIP;
}

} // namespace vorlane
