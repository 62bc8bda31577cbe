// What the two password dialogs share: the frame, the title, the body and button
// bars, the cancelled flag and where their messages open.
#pragma once

#include "dialogs/framelessdialog.h"
#include "dialogs/host.h"

class QLabel;
class QLineEdit;

namespace sr::ui {

class CPasswordDialog : public CFramelessDialog {
    Q_OBJECT

  public:
    // False only after a successful OK; true after Cancel, Escape or closing the window.
    bool WasCancelled() const { return m_cancelled; }
    QString Password() const;

  public slots:
    // Checks what was typed: accepted, or a message and the dialog stays.
    virtual void onConfirmClicked() = 0;
    void onCloseClicked();

  protected:
    CPasswordDialog(DialogHost& host, QWidget* parent, Qt::WindowFlags flags);
    // Shows a validation message a little into the dialog, which stays open.
    void ShowMessage(const char* key);
    // OK and Cancel in the button bar at the given places: OK is the default and
    // confirms, Cancel closes; the password field has the focus first.
    void AddButtons(const char* okKey, const QRect& ok, const QRect& cancel);
    void Accept();
    // After a password the entry refused: the field selected, to be typed again.
    void AskAgain();
    void closeEvent(QCloseEvent* event) override;

    DialogHost& m_host;
    QLabel* m_body;
    QLabel* m_buttonBar;
    QLineEdit* m_password = nullptr;

  private:
    bool m_cancelled = true;
};

} // namespace sr::ui
