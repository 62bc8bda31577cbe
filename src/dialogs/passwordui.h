// Asks for a new password, typed twice, and what to do: how to lock an item, or
// what to disguise a folder as. The caller runs the operation.
#pragma once

#include "dialogs/passworddialog.h"
#include "operation/codes.h"

class QComboBox;

namespace sr::ui {

class CPasswordUI : public CPasswordDialog {
    Q_OBJECT

  public:
    explicit CPasswordUI(DialogHost& host, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The item to lock or the folder to disguise, named at the top of the dialog.
    void SetTargetPath(const QString& path) { m_targetPath = path; }
    // A drive root, offered only the whole-drive protection.
    void SetWholeDrive(const QString& root) {
        m_targetPath = root;
        m_wholeDrive = true;
    }
    void SetupLock();
    void SetupDisguise();
    // The operation code of the chosen entry, set by a successful OK.
    OperationCode ChosenCode() const { return m_code; }

  public slots:
    void onConfirmClicked() override;

  private:
    void Setup(const char* captionKey, int choiceWidth, const char* okKey,
               const std::vector<std::pair<const char*, OperationCode>>& choices);

    QString m_targetPath;
    bool m_wholeDrive = false;
    QLineEdit* m_confirmation = nullptr;
    QComboBox* m_choice = nullptr;
    OperationCode m_code = kLockWithMarker;
};

} // namespace sr::ui
