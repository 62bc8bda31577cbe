#include "dialogs/unlockui.h"

#include "dialogs/texts.h"
#include "dialogs/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sr::ui {

CUnLockUI::CUnLockUI(QWidget* parent, Qt::WindowFlags flags) : CPasswordDialog(parent, flags) {}

void CUnLockUI::SetupUnlock() {
    Setup("MainWnd/UnLock");
}

void CUnLockUI::SetupRestore() {
    Setup("MainWnd/Non-Disguise");
}

void CUnLockUI::Setup(const char* okKey) {
    m_password = PasswordRow(m_body, Text("MainWnd/InputPassword"), 40);
    auto* ok = DarkButton(m_buttonBar, Text(okKey), {170, 2, 120, 40}, Calibri(13, true));
    auto* cancel =
        DarkButton(m_buttonBar, Text("MainWnd/Cancel"), {340, 2, 120, 40}, Calibri(13, true));
    ok->setObjectName("okButton");
    ok->setDefault(true);
    SetFirstControl(m_password);
    connect(ok, &QPushButton::clicked, this, &CUnLockUI::onConfirmClicked);
    connect(cancel, &QPushButton::clicked, this, &CUnLockUI::onCloseClicked);
}

void CUnLockUI::onConfirmClicked() {
    if (m_password->text().isEmpty())
        return ShowMessage("Messages/MSG0101");
    Accept();
}

void CUnLockUI::onCloseClicked() {
    close();
}

} // namespace sr::ui
