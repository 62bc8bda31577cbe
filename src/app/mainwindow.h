// The program's one top-level window: frameless, dragged with the left mouse
// button, showing a compact drive panel or the full window.
#pragma once

#include "application/actions.h"
#include "dialogs/frameless.h"
#include "dialogs/host.h"
#include "operation/operation.h"
#include "records/records.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QProgressDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedLayout;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace sr {
class COperation;
namespace platform {
class DiskFacts;
}
} // namespace sr

namespace sr::app {

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    // A window whose operations run through `facade` and whose dialogs `host`
    // shows, in its language.
    MainWindow(COperation& facade, ui::DialogHost& host, QWidget* parent = nullptr,
               Qt::WindowFlags flags = {});
    ~MainWindow() override;

    enum class Mode {
        UnlockPanel, // the compact unlock panel
        DrivePanel,  // the unlock panel when the drive is protected, else the protect panel
        Full,        // the full window
    };
    void SetWindowMode(Mode mode, const QString& drivePath);
    QString DrivePath() const { return m_drivePath; }
    // What a later start asked for (`full`, else the panel of `drivePath`, which may
    // be another stick's), unless a dialog is open here.
    void ShowForLaterStart(bool full, const QString& drivePath);
    // The disks the drive tree lists: the system's (null) or recorded ones (tests).
    void UseDiskFacts(platform::DiskFacts* facts);

  public slots:
    void onMenuAction(QAction* action);
    void showLockPage();
    void showDrivePage();
    void showDisguisePage();
    void showHistoryPage();
    void onMinimiseClicked();
    void onCloseClicked();
    void onLockClicked();
    void onUnlockFileClicked();
    void onUnlockSelectedClicked();
    void onRefreshLocksClicked();
    void onDisguiseClicked();
    void onRestoreClicked();
    void onRefreshDisguisesClicked();
    void showLockHistory();
    void showDisguiseHistory();
    void onUnlockDriveClicked();
    void onProtectClicked();
    void openSupportPage();
    void onLockTableDoubleClicked(int row, int column);
    void onLockTablePressed(int row, int column);
    void onLockTableCurrentChanged();
    void onDisguiseTableDoubleClicked(int row, int column);
    void onDisguiseTablePressed(int row, int column);
    void onDisguiseTableCurrentChanged();
    void onProtectSelectedDriveClicked();
    void onChangeDrivePasswordClicked();
    void onChangeLockPasswordClicked();
    void onChangeDisguisePasswordClicked();
    void onChangeChosenDrivePasswordClicked();
    void FillDriveTree();
    // The protect button follows the current item, by click or by keyboard.
    void CurrentDriveChanged(QTreeWidgetItem* item);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void SetCompactSize(int height);
    void SetFixedWindowSize(QSize size);
    QWidget* BuildUnlockPanel();
    QWidget* BuildProtectPanel();
    QWidget* BuildPanel(int bodyHeight, QWidget*& body, const char* confirmKey,
                        void (MainWindow::*confirmSlot)());
    // Tab from the password fields to the buttons, and Enter in a field confirms.
    void UseKeyboard(QWidget& panel);
    QWidget* BuildFullWindow();
    QWidget* BuildHeader();
    QMenu* BuildMenu(QPushButton* button);
    QWidget* BuildNavigation();
    QWidget* BuildFooter();
    QWidget* BuildLockPage();
    QWidget* BuildDisguisePage();
    QWidget* BuildHistoryPage();
    QWidget* BuildDrivePage();
    void ShowPage(QWidget* page, QWidget* first);
    // Shows the page of that object name, as its navigation button does.
    void ShowPageNamed(const QString& name);
    QString CurrentPageName() const;

    void FillLockTable();
    void SelectLock(std::optional<LockRecord> record);
    void FillDisguiseTable();
    // Locks or protects with the password the user set, says how it went and
    // refills the lock table and history.
    void LockWithPassword(const std::filesystem::path& path, const QString& password,
                          OperationCode code);
    // Asks for the item's password and unlocks it, as the lock page does.
    void UnlockItem(const QString& path);
    enum class Browsing { Item, LockedItem, Folder };
    // The path chosen in the browser; empty when cancelled.
    QString Browse(Browsing what);
    // In the error box when it says what failed.
    void ShowMessage(const QString& text, bool failure = false);
    // Asks the current and a new password of what `path` names and changes it;
    // a wrong current password is asked again.
    void ChangePasswordOf(const QString& path);
    // The link under a page or panel that changes a password through `slot`.
    QPushButton* PasswordLink(QWidget* parent, const char* name, void (MainWindow::*slot)());
    // The root of the partition chosen in the drive tree; nothing, after saying
    // why, when it has none.
    std::optional<std::filesystem::path> ChosenDriveRoot();
    // The failure text of `key` followed by the facade's error text.
    void ShowFailure(const char* key);
    // The success text of `key`, with `note` (a language key, if any) and what
    // failed after the operation took effect.
    void ShowDone(const char* key, const char* note = nullptr);
    // Each in a box of its own: what the person should know of the last operation
    // that took effect, and what failed after it did.
    void ShowAfterSuccess();
    QStringList AfterEffects() const;
    bool AskQuestion(const QString& text);
    // The success dialog with a one-argument format filled with the path, then
    // any warning.
    void ShowSuccess(const char* formatKey, const QString& path);
    // Runs `operation` while the window shows it is busy, then says how it went
    // in the action's texts (naming `path` where the text does); the failure.
    std::error_code RunAction(Action action, const std::function<std::error_code()>& operation,
                              const QString& path = {});
    // Shows `refusal` in the action's failure text; true when there is one. A
    // refusal that no password changes is shown before any question.
    bool Refuses(Action action, std::error_code refusal);
    // RunAction for a password dialog that asks again, its outcome kept in `result`:
    // false when the password did not open the entry (typing again helps no other
    // failure).
    bool RunAttempt(std::error_code& result, Action action,
                    const std::function<std::error_code()>& operation, const QString& path = {});
    // Shows how far a long step is, a few dozen times a second, which keeps the
    // window painted while the operation runs on its thread.
    void ShowProgress(ProgressStep step, std::uint64_t done, std::uint64_t total);

    COperation& m_facade;
    ui::DialogHost& m_host;
    QWidget* m_unlockPanel = nullptr;
    QWidget* m_protectPanel = nullptr;
    QWidget* m_fullWindow = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmPassword = nullptr;
    QString m_drivePath;
    QString m_lastFolder; // where the last browser chose
    QStackedLayout* m_content = nullptr;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_lockPage = nullptr;
    QWidget* m_disguisePage = nullptr;
    QWidget* m_drivePage = nullptr;
    QWidget* m_historyPage = nullptr;
    QTableWidget* m_lockTable = nullptr;
    QTableWidget* m_disguiseTable = nullptr;
    QTableWidget* m_historyTable = nullptr;
    std::optional<LockRecord> m_selectedLock;
    std::optional<DisguiseRecord> m_selectedDisguise;
    platform::DiskFacts* m_diskFacts = nullptr;
    QTreeWidget* m_driveTree = nullptr;
    QPushButton* m_protectDriveButton = nullptr;
    QLabel* m_driveStatus = nullptr;
    QPushButton* m_changeDrivePasswordLink = nullptr;
    ui::WindowDrag m_drag;
    // Shown while a long step of an operation runs, from its first report on.
    std::unique_ptr<QProgressDialog> m_progress;
    QElapsedTimer m_progressShown;
    bool m_operating = false; // an operation and its messages are under way
};

} // namespace sr::app
