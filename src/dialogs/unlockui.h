// Asks for the password of a locked item or a disguised folder. The caller runs
// the operation, and the engine checks the password; a password it refuses keeps
// the dialog open, the field selected to be typed again.
#pragma once

#include "dialogs/passworddialog.h"

#include <functional>

namespace sr::ui {

class CUnLockUI : public CPasswordDialog {
    Q_OBJECT

  public:
    // Runs the operation with the password typed; false when the password did not
    // open the entry. Without one, the dialog only takes the password.
    using Attempt = std::function<bool(const QString& password)>;

    explicit CUnLockUI(DialogHost& host, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void SetupUnlock(Attempt attempt = {});
    void SetupRestore(Attempt attempt = {});

  public slots:
    void onConfirmClicked() override;

  private:
    void Setup(const char* okKey, Attempt attempt);

    Attempt m_attempt;
};

} // namespace sr::ui
