/*
 * Builds the settings editor's widgets and gives them the state the form files lack. The
 * constructor makes three hidden frames under framesParent and fills them from the network, serial
 * and options forms, in that frame order. It then sets the fonts, the window's own controls, and
 * the key filters and backgrounds of the boxes. These setup steps run only after setupUi, because
 * they reach widgets through the pointers that setupUi fills in. frameTab, serialConfigCode and
 * clientModeButton map numbers to these widgets for the view.
 */
#include "SettingsForm.h"

#include "PasswordStarStyle.h"
#include "RoleColours.h"
#include "common/TypedKeyFilter.h"

#include <QFont>

namespace vorlane {
namespace {

QFont arial(qreal pointSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    return font;
}

void installFilter(QLineEdit *box, KeyFilterKind kind)
{
    TypedKeyFilter::install(box, kind);
}

} // namespace

SettingsForm::SettingsForm(const WindowControls &controls, QWidget *framesParent)
    : top(controls)
{
    for (auto &frame : m_frames)
        frame = new QFrame(framesParent);
    network.setupUi(m_frames[0]);
    serial.setupUi(m_frames[1]);
    options.setupUi(m_frames[2]);
    for (QFrame *frame : m_frames)
        frame->hide();

    setUpFonts();
    setUpWindowControls();
    setUpBoxes();
}

QFrame *SettingsForm::frameTab(int index) const
{
    // The index is 1-based: 2 gives m_frames[1], the serial frame, and 0, 4 or any other value
    // gives nullptr.
    if (index < 1 || index > 3)
        return nullptr;
    return m_frames[static_cast<std::size_t>(index - 1)];
}

QLineEdit *SettingsForm::serialConfigCode(int k) const
{
    switch (k) {
    case 0:
        return options.TextSCfg_0;
    case 1:
        return options.TextSCfg_1;
    // Any k other than 0 and 1 falls to the third code box, so k = 5 returns TextSCfg_2.
    default:
        return options.TextSCfg_2;
    }
}

QRadioButton *SettingsForm::clientModeButton(int code) const
{
    switch (code) {
    case 0:
        return network.optClientMode_0;
    case 1:
        return network.optClientMode_1;
    default:
        return network.optClientMode_2;
    }
}

void SettingsForm::setUpFonts()
{
    // The forms carry "Arial" 9; the serial tab and a few labels of the options tab are
    // larger, in a size that the form files cannot hold.
    const QFont larger = arial(9.75);
    for (QWidget *widget : std::initializer_list<QWidget *>{
             serial.Label6, serial.Label9, serial.Label8, serial.Label7, serial.Label2,
             serial.cboSpeed, serial.cboDataBits, serial.cboParity, serial.cboStopBits,
             serial.cboFlow, options.Label12, options.Label16, options.Label17, options.Label19})
        widget->setFont(larger);
}

void SettingsForm::setUpWindowControls()
{
    const QFont font = arial(9);
    top.Label5->setText(QStringLiteral("Versão"));
    top.Label5->setAlignment(Qt::AlignCenter);
    top.Label5->setFont(font);
    top.chkDebug->setText(QStringLiteral("Habilita Depuração Serial"));
    top.chkDebug->setFont(font);
    top.chkDebug->setChecked(false);
    // The version and connection boxes are disabled, centred, capped at 15 characters, emptied and
    // painted white, with the None key filter.
    for (QLineEdit *box : {top.txtVersion, top.txtConnect}) {
        box->setEnabled(false);
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(15);
        box->clear();
        paintBackground(box, Qt::white);
        installFilter(box, KeyFilterKind::None);
    }
    top.chkDirect->setText(QStringLiteral("Procura direta pelo IP"));
    top.chkDirect->setFont(font);
    top.chkDirect->setChecked(false);
    top.txtDirectIP->setMaxLength(15);
    installFilter(top.txtDirectIP, KeyFilterKind::Address);
}

void SettingsForm::setUpBoxes()
{
    // The port and timing boxes take digits, the address boxes take address characters, and
    // txtDChar takes hex digits.
    for (QLineEdit *box : {network.txtPort, network.txtServerPort, options.txtITime,
                           options.txtDTime, options.txtDSize})
        installFilter(box, KeyFilterKind::Digit);
    for (QLineEdit *box : {network.txtIP, network.txtServerIP, network.txt_DNS_ServerIP})
        installFilter(box, KeyFilterKind::Address);
    installFilter(options.txtDChar, KeyFilterKind::Hex);

    // The PPPoE identity and password boxes start with the grey-text background.
    paintBackground(network.txtID, greyTextColour());
    paintBackground(network.txtPass, greyTextColour());

    // A widget does not own its style: each style is a child of the box's parent, created
    // after the box, so it is destroyed after it.
    for (QLineEdit *box : {network.txtPass, options.txtTCPPass}) {
        auto *style = new PasswordStarStyle;
        style->setParent(box->parentWidget());
        box->setStyle(style);
    }
}

} // namespace vorlane
