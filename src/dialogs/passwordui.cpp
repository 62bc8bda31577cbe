#include "dialogs/passwordui.h"

#include "dialogs/styles.h"
#include "dialogs/texts.h"
#include "dialogs/widgets.h"
#include "engine/operation.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace sr::ui {

CPasswordUI::CPasswordUI(QWidget* parent, Qt::WindowFlags flags) : CPasswordDialog(parent, flags) {}

void CPasswordUI::SetupLock() {
    if (!m_wholeDrive && m_targetPath.size() > 3)
        Setup("MainWnd/LockType", 200, "MainWnd/Lock",
              {{"MainWnd/LockNoHid", kLockWithMarker}, {"MainWnd/LockHid", kLockHidden}});
    else
        Setup("MainWnd/LockType", 200, "MainWnd/Lock", {{"MainWnd/LockPartition", kProtectRoot}});
}

void CPasswordUI::SetupDisguise() {
    Setup("MainWnd/GuiseType", 280, "MainWnd/Disguise",
          {{"MainWnd/GuiseOpr1", kDisguiseRecycleBin},
           {"MainWnd/GuiseOpr2", kDisguisePrinters},
           {"MainWnd/GuiseOpr3", kDisguiseNetworkConnections},
           {"MainWnd/GuiseOpr4", kDisguiseNetworkPlaces}});
}

void CPasswordUI::Setup(const char* captionKey, int choiceWidth, const char* okKey,
                        const std::vector<std::pair<const char*, unsigned>>& choices) {
    // A long path loses its middle, and shows whole as the tool tip.
    const QString shown = QDir::toNativeSeparators(m_targetPath);
    auto* target = BodyLabel(m_body, QString(), {0, 0, 560, 28});
    target->setObjectName("targetPath");
    target->setFont(Calibri(12, true));
    target->setWordWrap(false);
    target->setText(target->fontMetrics().elidedText(shown, Qt::ElideMiddle, target->width()));
    target->setToolTip(shown);
    m_password = PasswordRow(m_body, Text("MainWnd/InputPassword"), 30);
    m_confirmation = PasswordRow(m_body, Text("MainWnd/ComfirmPassword"), 70);
    BodyLabel(m_body, Text(captionKey), {0, 110, 200, 35});
    m_choice = new QComboBox(m_body);
    m_choice->setGeometry(200, 110, choiceWidth, 30);
    m_choice->setStyleSheet(kChoiceStyle);
    m_choice->setFont(Calibri(12));
    for (const auto& [key, code] : choices)
        m_choice->addItem(Text(key), code);
    // Wide enough for the longest choice in any language, within the dialog.
    int widest = 0;
    for (int i = 0; i < m_choice->count(); ++i)
        widest = std::max(widest, m_choice->fontMetrics().horizontalAdvance(m_choice->itemText(i)));
    m_choice->resize(std::clamp(widest + 40, choiceWidth, 360), m_choice->height());

    auto* ok = DarkButton(m_buttonBar, Text(okKey), {200, 2, 100, 35}, Calibri(13, true));
    auto* cancel =
        DarkButton(m_buttonBar, Text("MainWnd/Cancel"), {310, 2, 100, 35}, Calibri(13, true));
    ok->setObjectName("okButton");
    ok->setDefault(true);
    SetFirstControl(m_password);
    connect(ok, &QPushButton::clicked, this, &CPasswordUI::onConfirmClicked);
    connect(cancel, &QPushButton::clicked, this, &CPasswordUI::onCloseClicked);
}

void CPasswordUI::onConfirmClicked() {
    if (m_password->text().isEmpty())
        return ShowMessage("Messages/MSG0101");
    if (m_confirmation->text().isEmpty())
        return ShowMessage("Messages/MSG0102");
    if (m_password->text() != m_confirmation->text())
        return ShowMessage("Messages/MSG0113");
    m_code = m_choice->currentData().toUInt();
    Accept();
}

void CPasswordUI::onCloseClicked() {
    close();
}

} // namespace sr::ui
