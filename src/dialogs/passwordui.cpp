/*
 * Fills the shared password dialog for a new password: the target path, two password rows and a
 * drop-down of operation codes. SetupLock and SetupDisguise only choose the caption, box width, OK
 * text and choices, and Setup builds the body and buttons from them. OK checks the two entries
 * with NewPasswordProblem and, only when it reports nothing, stores the chosen code and accepts.
 */
#include "dialogs/passwordui.h"

#include "application/actions.h"
#include "dialogs/styles.h"
#include "dialogs/texts.h"
#include "dialogs/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace sr::ui {

CPasswordUI::CPasswordUI(DialogHost& host, QWidget* parent, Qt::WindowFlags flags)
    : CPasswordDialog(host, parent, flags) {}

void CPasswordUI::SetupLock() {
    // A drive root gets the single whole-drive choice; any other target gets the two lock types.
    if (!m_wholeDrive)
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
                        const std::vector<std::pair<const char*, OperationCode>>& choices) {
    // SetTargetPath or SetWholeDrive must come before Setup, which reads the path only here.
    TargetLabel(m_body, m_targetPath);
    m_password = PasswordRow(m_body, m_host.Text("MainWnd/InputPassword"), 30);
    m_confirmation = PasswordRow(m_body, m_host.Text("MainWnd/ComfirmPassword"), 70);
    BodyLabel(m_body, m_host.Text(captionKey), {0, 110, 200, 35});
    m_choice = new QComboBox(m_body);
    m_choice->setGeometry(200, 110, choiceWidth, 30);
    m_choice->setStyleSheet(kChoiceStyle);
    m_choice->setFont(Calibri(12));
    for (const auto& [key, code] : choices)
        m_choice->addItem(m_host.Text(key), code);
    // Wide enough for the longest choice in any language, within the dialog.
    int widest = 0;
    for (int i = 0; i < m_choice->count(); ++i)
        widest = std::max(widest, m_choice->fontMetrics().horizontalAdvance(m_choice->itemText(i)));
    // Example: a widest entry of 300 pixels in a 200-wide box gives 340; one of 400 is held at
    // 360, and the box never shrinks below choiceWidth.
    m_choice->resize(std::clamp(widest + 40, choiceWidth, 360), m_choice->height());

    AddButtons(okKey, {200, 2, 100, 35}, {310, 2, 100, 35});
}

void CPasswordUI::onConfirmClicked() {
    if (const char* problem = NewPasswordProblem(m_password->text().toStdU16String(),
                                                 m_confirmation->text().toStdU16String()))
        return ShowMessage(problem);
    // Each entry's code was stored as its item data in Setup.
    m_code = static_cast<OperationCode>(m_choice->currentData().toInt());
    Accept();
}

} // namespace sr::ui
