/*
 * Builds the change-password dialog with rows for the current, new and confirmation passwords. On
 * confirm, the current password is checked first, then the new one against its confirmation. Only
 * input that passes both checks goes to the attempt callback, which Setup must have stored. A
 * failed attempt keeps the dialog open; a successful one accepts it.
 */
#include "dialogs/changepasswordui.h"

#include "application/actions.h"
#include "dialogs/texts.h"
#include "dialogs/widgets.h"

#include <QLabel>
#include <QLineEdit>

namespace sr::ui {

CChangePasswordUI::CChangePasswordUI(DialogHost& host, QWidget* parent, Qt::WindowFlags flags)
    : CPasswordDialog(host, parent, flags) {}

void CChangePasswordUI::Setup(const QString& targetPath, Attempt attempt) {
    m_attempt = std::move(attempt);
    TargetLabel(m_body, targetPath);
    m_password = PasswordRow(m_body, m_host.Text("MainWnd/CurrentPassword"), 30);
    m_password->setObjectName("currentPassword");
    m_new = PasswordRow(m_body, m_host.Text("MainWnd/NewPassword"), 70);
    m_new->setObjectName("newPassword");
    m_confirmation = PasswordRow(m_body, m_host.Text("MainWnd/ComfirmPassword"), 110);
    m_confirmation->setObjectName("confirmPassword");
    AddButtons("MainWnd/ChangeButton", {200, 2, 100, 35}, {310, 2, 100, 35});
}

void CChangePasswordUI::onConfirmClicked() {
    // Any problem found is the language key of the message that ShowMessage displays.
    const char* problem = PasswordProblem(m_password->text().toStdU16String());
    if (!problem)
        problem = NewPasswordProblem(m_new->text().toStdU16String(),
                                     m_confirmation->text().toStdU16String());
    if (problem)
        return ShowMessage(problem);
    // A false result means the current password did not open the entry, so the dialog stays open
    // for it to be typed again.
    if (!m_attempt(m_password->text(), m_new->text()))
        return AskAgain();
    Accept();
}

} // namespace sr::ui
