// Asks for the current password of an entry and a new one, typed twice. A wrong
// current password keeps the dialog open, the field selected to be typed again.
#pragma once

#include "dialogs/passworddialog.h"

#include <functional>

namespace sr::ui {

class CChangePasswordUI : public CPasswordDialog {
    Q_OBJECT

  public:
    // Runs the change with the current and the new password; false when the
    // current password did not open the entry.
    using Attempt = std::function<bool(const QString& current, const QString& next)>;

    explicit CChangePasswordUI(DialogHost& host, QWidget* parent = nullptr,
                               Qt::WindowFlags flags = {});

    // `targetPath` is named at the top of the dialog.
    void Setup(const QString& targetPath, Attempt attempt);

  public slots:
    void onConfirmClicked() override;

  private:
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirmation = nullptr;
    Attempt m_attempt;
};

} // namespace sr::ui
