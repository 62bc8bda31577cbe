// A new password for what a page or panel shows: a protected drive, a locked item
// or a disguised folder. Nothing moves, so the tables stay as they are.
#include "app/drivepath.h"
#include "app/mainwindow.h"
#include "app/recordtypes.h"
#include "application/facade.h"
#include "dialogs/changepasswordui.h"
#include "dialogs/modal.h"
#include "dialogs/texts.h"

#include <QPushButton>

namespace sr::app {

void MainWindow::ChangePasswordOf(const QString& path) {
    ui::CChangePasswordUI dialog(m_host);
    ui::PlaceDialog(*this, dialog);
    // The callback captures by reference, including `path`, so it must not outlive this call. The
    // dialog gets whatever RunAttempt returns.
    dialog.Setup(path, [&](const QString& current, const QString& next) {
        auto target = ToPath(path);
        std::error_code result;
        return RunAttempt(result, Action::ChangePassword, [&] {
            return m_facade.ChangePassword(target, current.toStdU16String(), next.toStdU16String());
        });
    });
    m_host.Run(dialog);
}

void MainWindow::onChangeDrivePasswordClicked() {
    // The drive's password is changed on its path with the marker extension removed.
    ChangePasswordOf(WithoutMarkerExtension(m_drivePath));
}

void MainWindow::onChangeLockPasswordClicked() {
    // A row chosen in the lock table is used as it stands. Otherwise the person browses for the
    // item.
    if (m_selectedLock)
        return ChangePasswordOf(QString::fromStdU16String(m_selectedLock->path));
    const QString path = Browse(Browsing::LockedItem);
    // An empty browse result changes nothing. A browsed file that the facade judges to name a
    // marker is changed through its path without the marker extension.
    if (!path.isEmpty())
        ChangePasswordOf(m_facade.NamesMarker(ToPath(path)) ? WithoutMarkerExtension(path) : path);
}

void MainWindow::onChangeDisguisePasswordClicked() {
    // A chosen disguise row wins over browsing. Either path is used as given, with no marker
    // handling.
    const QString path = m_selectedDisguise ? QString::fromStdU16String(m_selectedDisguise->path)
                                            : Browse(Browsing::Folder);
    if (!path.isEmpty())
        ChangePasswordOf(path);
}

// This is a flat, underlined button styled as a link. It turns grey and loses its underline when
// disabled, and its click calls `slot` on this window.
QPushButton* MainWindow::PasswordLink(QWidget* parent, const char* name,
                                      void (MainWindow::*slot)()) {
    auto* link = new QPushButton(m_host.Text("MainWnd/ChangePassword"), parent);
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(
        "QPushButton { color: rgb(0, 84, 166); text-decoration: underline; "
        "border: none; text-align: left; } "
        "QPushButton:disabled { color: rgb(160, 160, 160); text-decoration: none; }");
    link->setFont(ui::Calibri(11));
    connect(link, &QPushButton::clicked, this, slot);
    return link;
}

} // namespace sr::app
