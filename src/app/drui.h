// The program's one top-level window: frameless, dragged with the left mouse
// button, showing a compact drive panel or the full window.
#pragma once

#include "dialogs/frameless.h"

#include <QMainWindow>

class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace sr {
class COperation;
}

namespace sr::app {

class DRUI : public QMainWindow {
    Q_OBJECT

  public:
    explicit DRUI(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    // A window whose operations run through `facade` (tests hand their own).
    explicit DRUI(COperation& facade, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Mode 1: the unlock panel. Mode 2: the unlock panel when `drivePath` holds a
    // password file, else the protect panel. Any other mode: the full window.
    void SetWindowMode(int mode, const QString& drivePath);
    QString DrivePath() const { return m_drivePath; }

  public slots:
    void btnLockFileSlot();
    void btnProUSBSlot();
    void btnGuiseSlot();
    void btnHistorySlot();
    void btnMinSlot();
    void btnCloseSlot();
    void btnShortCutUnLockSlot();
    void btnProUSBExtLockSlot();
    void btnMenButtonSlot();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void SetCompactSize(int height);
    QWidget* BuildUnlockPanel();
    QWidget* BuildProtectPanel();
    QWidget* BuildPanel(int bodyHeight, QWidget*& body, const char* confirmSlot);
    QWidget* BuildFullWindow();
    QWidget* BuildHeader();
    QWidget* BuildNavigation();
    QWidget* BuildFooter();
    void ShowMessage(const QString& text);

    COperation& m_facade;
    QWidget* m_unlockPanel = nullptr;
    QWidget* m_protectPanel = nullptr;
    QWidget* m_fullWindow = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmPassword = nullptr;
    QString m_drivePath;
    QStackedLayout* m_content = nullptr;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_lockPage = nullptr;
    QWidget* m_disguisePage = nullptr;
    QWidget* m_drivePage = nullptr;
    QWidget* m_historyPage = nullptr;
    ui::WindowDrag m_drag;
};

} // namespace sr::app
