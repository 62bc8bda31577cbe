/*
 * Fills the shared password dialog with one password row, for unlocking or restoring. OK rejects a
 * malformed password with a message and then hands the typed one to the attempt, if there is one.
 * A refused password selects the field for retyping; only success accepts.
 */
#include "dialogs/unlockui.h"

#include "application/actions.h"
#include "dialogs/texts.h"
#include "dialogs/widgets.h"

#include <QLabel>
#include <QLineEdit>

namespace sr::ui {

CUnLockUI::CUnLockUI(DialogHost& host, QWidget* parent, Qt::WindowFlags flags)
    : CPasswordDialog(host, parent, flags) {}

void CUnLockUI::SetupUnlock(Attempt attempt) {
    Setup("MainWnd/UnLock", std::move(attempt));
}

void CUnLockUI::SetupRestore(Attempt attempt) {
    Setup("MainWnd/Non-Disguise", std::move(attempt));
}

void CUnLockUI::Setup(const char* okKey, Attempt attempt) {
    m_attempt = std::move(attempt);
    m_password = PasswordRow(m_body, m_host.Text("MainWnd/InputPassword"), 40);
    AddButtons(okKey, {170, 2, 120, 40}, {340, 2, 120, 40});
}

void CUnLockUI::onConfirmClicked() {
    if (const char* problem = PasswordProblem(m_password->text().toStdU16String()))
        return ShowMessage(problem);
    if (m_attempt && !m_attempt(m_password->text()))
        return AskAgain();
    Accept();
}

} // namespace sr::ui
