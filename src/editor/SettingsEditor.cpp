/*
 * Holds the settings editor together. A SettingsForm owns the controls and the three tab frames, a
 * SettingsFormView built over it displays and reads records, and FieldRules installs the rules
 * once both exist. The start-up calls fill the serial lists, place the frames and disable the
 * direct address box. switchToTab then keeps one frame shown, tracked in m_tabIndex. A failed
 * display or read ends in an info box.
 */
#include "SettingsEditor.h"

#include "ChoiceLists.h"
#include "FieldRules.h"
#include "RecordDisplay.h"
#include "RoleColours.h"
#include "SettingsForm.h"
#include "SettingsFormView.h"
#include "app/InfoBox.h"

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
    // Index -1 leaves nothing selected. The blocker is still active, so clearing the selection
    // raises no change signal either.
    list->setCurrentIndex(-1);
}

} // namespace

// m_view is built from *m_form. This works only because m_form is declared first, and so is
// initialised first.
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

// Every frame takes the same spot: 8 right of and 24 below the strip's top left. For example, a
// strip at (10, 40) puts each frame at (18, 64).
void SettingsEditor::placeTabFrames(const QRect &tabStrip)
{
    for (int index = 1; index <= 3; ++index)
        frameTab(index)->move(tabStrip.left() + 8, tabStrip.top() + 24);
    // Setting 1 before the show turns a later switchToTab(1) into a no-op. It also lets the first
    // real switch hide frame 1.
    m_tabIndex = 1;
    frameTab(1)->show();
}

void SettingsEditor::disableDirectAddress()
{
    setEnabledByRole(m_form->top.txtDirectIP, false);
}

// An n equal to the current tab, or one that frameTab cannot resolve, leaves the shown frame and
// m_tabIndex as they were.
void SettingsEditor::switchToTab(int n)
{
    if (n == m_tabIndex)
        return;
    QFrame *shown = frameTab(n);
    if (!shown)
        return;
    // The new frame is shown before the old one is hidden. When the current index has no frame,
    // only the show happens.
    shown->show();
    if (QFrame *hidden = frameTab(m_tabIndex))
        hidden->hide();
    m_tabIndex = static_cast<std::int16_t>(n);
}

QFrame *SettingsEditor::frameTab(int index) const
{
    return m_form->frameTab(index);
}

void SettingsEditor::showBoard(SessionState &session, BoardDiscovery &discovery, const QString &key)
{
    // Any false from displayBoard gets the same message, whichever of its steps failed.
    if (!displayBoard(session, discovery, *m_view, key))
        ShowInfo(QString::fromUtf16(DisplayFailureMessage));
}

void SettingsEditor::showRecord(const BoardConfig &record)
{
    if (!displayRecord(record, *m_view))
        ShowInfo(QString::fromUtf16(DisplayFailureMessage));
}

std::optional<BoardConfig> SettingsEditor::readSettings(const BoardConfig &current)
{
    // The values are checked against a copy of current, so nothing is stored until the whole
    // reading succeeds.
    const SettingsReading reading = vorlane::readSettings(m_view->values(), current);
    if (reading.record)
        return reading.record;
    // The message is built from failedBox whether it is set or not. Only a set one leads on to the
    // focus step.
    ShowInfo(writeFailureMessage(reading.failedBox));
    if (reading.failedBox) {
        // Every address box stands on the network tab; the focus goes there only when the
        // box can take it.
        QLineEdit *box = m_view->addressBox(*reading.failedBox);
        if (box->isEnabled() && m_tabIndex == 1)
            box->setFocus();
    }
    return std::nullopt;
}

RequestRoute SettingsEditor::route() const
{
    // The tick box and the text are read on each call, so a change made after start-up takes
    // effect.
    return {m_form->top.chkDirect->isChecked(), m_form->top.txtDirectIP->text()};
}

QLineEdit *SettingsEditor::ipBox() const
{
    return m_form->network.txtIP;
}

} // namespace vorlane
