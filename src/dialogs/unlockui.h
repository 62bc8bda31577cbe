// Asks once for the password of a locked item or a disguised folder. The caller
// runs the operation, and the engine checks the password.
#pragma once

#include "dialogs/passworddialog.h"

namespace sr::ui {

class CUnLockUI : public CPasswordDialog {
    Q_OBJECT

  public:
    explicit CUnLockUI(DialogHost& host, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void SetupUnlock();
    void SetupRestore();

  public slots:
    void onConfirmClicked() override;

  private:
    void Setup(const char* okKey);
};

} // namespace sr::ui
