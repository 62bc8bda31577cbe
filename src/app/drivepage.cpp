// The drive protection page: the tree of removable disks and their partitions,
// and a button that protects the chosen partition's drive root as a whole.
#include "app/drivepath.h"
#include "app/mainwindow.h"
#include "app/recordtypes.h"
#include "application/disklist.h"
#include "application/facade.h"
#include "dialogs/modal.h"
#include "dialogs/passwordui.h"
#include "dialogs/styles.h"
#include "dialogs/texts.h"
#include "operation/operation.h"
#include "support/formats.h"
#include "support/language.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sr::app {

namespace {

// The partition record sits in column 0 under Qt::UserRole. A null item gives a
// default-constructed record.
PARTITION_ITEM RecordOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).value<PARTITION_ITEM>() : PARTITION_ITEM{};
}

// If the text is "Disk %1", disk 2 gives "Disk 2". If the text is plain "Disk", the number is
// appended with a space, which also gives "Disk 2".
QString DiskName(const ui::DialogHost& host, std::uint32_t number) {
    const QString name = host.Text("MainWnd/DiskName");
    // The number goes where the text says, or after it.
    return name.contains("%1") ? name.arg(number) : name + " " + QString::number(number);
}

// A partition number of 0 marks an entry that is not a partition, such as the unallocated area
// mentioned at RootText.
bool IsPartition(const PARTITION_ITEM& record) {
    return record.partitionNumber != 0;
}

// Disk rows carry no UserRole data, so the isValid check makes them not partitions before any
// record is read.
bool IsPartition(const QTreeWidgetItem* item) {
    return item && item->data(0, Qt::UserRole).isValid() && IsPartition(RecordOf(item));
}

// The partition's mount point or drive letter, or that it has none; nothing for
// an unallocated area.
QString RootText(const ui::DialogHost& host, const PARTITION_ITEM& record) {
    // With a root, its path is shown. A partition without one shows the "not mounted" text, and
    // anything else shows nothing.
    if (const auto root = DriveRootOf(record))
        return FromPath(*root);
    return IsPartition(record) ? host.Text("MainWnd/NotMounted") : QString();
}

} // namespace

// The pointer is kept but not owned. It takes effect at the next FillDriveTree; with null, the
// enumerator's own default is used.
void MainWindow::UseDiskFacts(platform::DiskFacts* facts) {
    m_diskFacts = facts;
}

QWidget* MainWindow::BuildDrivePage() {
    // The record type is registered by name before any tree item stores it in a QVariant.
    qRegisterMetaType<PARTITION_ITEM>("PARTITION_ITEM");
    m_driveTree = new QTreeWidget;
    m_driveTree->setObjectName("driveTree");
    m_driveTree->setColumnCount(3);
    m_driveTree->setStyleSheet("QTreeWidget::item{height:30px};");
    m_driveTree->setColumnWidth(0, 300);
    m_driveTree->setColumnWidth(1, 200);
    m_driveTree->header()->setStretchLastSection(true);
    m_driveTree->setHeaderLabels(
        {m_host.Text("MainWnd/Name"), m_host.Text("MainWnd/Type"), m_host.Text("MainWnd/Size")});
    m_driveTree->setMinimumSize(600, 150);
    // Only the new current item is used; CurrentDriveChanged ignores the previous one.
    connect(m_driveTree, &QTreeWidget::currentItemChanged, this, &MainWindow::CurrentDriveChanged);

    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setMinimumSize(600, 200);
    frame->setStyleSheet("border-width: 1px;border-style: solid;border-color: rgb(191, 191, "
                         "191);color: rgb(54, 75, 75);");
    m_protectDriveButton = new QPushButton(m_host.Text("MainWnd/ProtectUSBDrive"), frame);
    m_protectDriveButton->setObjectName("protectDriveButton");
    const QPixmap picture(":/image/protect_usb.png");
    m_protectDriveButton->setFlat(true);
    m_protectDriveButton->setCursor(Qt::PointingHandCursor);
    m_protectDriveButton->setFont(ui::Calibri(16, true));
    m_protectDriveButton->setGeometry(200, 50, 350, 100);
    m_protectDriveButton->setIcon(picture);
    m_protectDriveButton->setIconSize(picture.size());
    connect(m_protectDriveButton, &QPushButton::clicked, this,
            &MainWindow::onProtectSelectedDriveClicked);
    // A stick plugged in later shows after a refresh (the button, or F5).
    auto* refresh =
        new QPushButton(QIcon(":/image/refresh.png"), m_host.Text("MainWnd/Refresh"), frame);
    refresh->setObjectName("refreshDrivesButton");
    refresh->setFlat(true);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setFont(ui::Calibri(12));
    refresh->setGeometry(10, 160, 180, 35);
    refresh->setShortcut(QKeySequence::Refresh);
    connect(refresh, &QPushButton::clicked, this, &MainWindow::FillDriveTree);
    m_changeDrivePasswordLink = PasswordLink(frame, "changeDrivePasswordLink",
                                             &MainWindow::onChangeChosenDrivePasswordClicked);
    m_changeDrivePasswordLink->setGeometry(330, 160, 260, 35);
    // What the last reading of the disks found, and when: a refresh that finds
    // the same disks still shows it read them.
    m_driveStatus = new QLabel;
    m_driveStatus->setObjectName("driveStatus");
    m_driveStatus->setFont(ui::Calibri(11));
    m_driveStatus->setWordWrap(true);
    // The first fill runs only after m_driveStatus, m_protectDriveButton and
    // m_changeDrivePasswordLink exist. FillDriveTree writes the status text and, through
    // CurrentDriveChanged, sets the button and the link.
    FillDriveTree();

    auto* page = new QWidget;
    page->setObjectName("drivePage");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(10, 10, 10, 10);
    column->addWidget(m_driveTree, 1);
    column->addWidget(m_driveStatus);
    column->addWidget(frame);
    return page;
}

// Each fill clears the tree and enumerates the disks afresh. It then rebuilds one top-level row
// per disk, with one child row per entry.
void MainWindow::FillDriveTree() {
    m_driveTree->clear();
    auto enumerator = m_diskFacts ? CDiskEnumerator(*m_diskFacts) : CDiskEnumerator();
    enumerator.Enumerate();
    const QFont font("Arial", 11);
    const QIcon diskIcon(":/image/disk.png");
    const QIcon driveIcon(":/image/drive.png");
    QTreeWidgetItem* current = nullptr;
    const auto disks = ListDisks(enumerator, false);
    const QString time = QTime::currentTime().toString("HH:mm:ss");
    // The no-drive text takes only the time, such as "14:05:09". The found text takes the count
    // first and then the time, such as "3" and "14:05:09".
    m_driveStatus->setText(
        disks.empty()
            ? m_host.Text("MainWnd/NoDriveFound").arg(time)
            : m_host.Text("MainWnd/DrivesFound").arg(QString::number(disks.size()), time));
    for (const Disk& listed : disks) {
        auto* disk = new QTreeWidgetItem(m_driveTree, {DiskName(m_host, listed.number)});
        disk->setIcon(0, diskIcon);
        disk->setFont(0, font);
        // Trace of the current choice: entries A without a root, then B and C with roots. A is
        // taken first because current is null, then B replaces it, and C does not. If no entry has
        // a root, the very first entry stays current.
        for (const PARTITION_ITEM& record : listed.entries) {
            auto* partition = new QTreeWidgetItem(
                disk, {RootText(m_host, record), QString::fromStdU16String(record.fileSystem),
                       QString::fromStdString(
                           FormatSize(record.totalBytes, m_host.Language().DecimalMark()))});
            partition->setIcon(0, driveIcon);
            partition->setFont(0, font);
            // A copy of the record is stored in the row, so later selection reads it without
            // enumerating again.
            partition->setData(0, Qt::UserRole, QVariant::fromValue(record));
            // The first partition that can be protected is the current one.
            if (!current || (!DriveRootOf(RecordOf(current)) && DriveRootOf(record)))
                current = partition;
        }
    }
    m_driveTree->expandAll();
    // With no disks, current stays null. The handler is called directly so the button and link
    // follow even when the current item does not change and no signal is sent.
    m_driveTree->setCurrentItem(current);
    CurrentDriveChanged(m_driveTree->currentItem());
}

// Protect and the password change are offered for any partition; one without a
// mount point is answered with why nothing can be done there.
void MainWindow::CurrentDriveChanged(QTreeWidgetItem* item) {
    const bool partition = IsPartition(item);
    m_protectDriveButton->setStyleSheet(
        partition && DriveRootOf(RecordOf(item)) ? ui::kDarkButtonStyle : ui::kInactiveButtonStyle);
    m_protectDriveButton->setEnabled(partition);
    m_changeDrivePasswordLink->setEnabled(partition);
}

// A non-partition gives nullopt without a word. A partition without a root shows message MSG0140
// and also gives nullopt.
std::optional<std::filesystem::path> MainWindow::ChosenDriveRoot() {
    const QTreeWidgetItem* current = m_driveTree->currentItem();
    if (!IsPartition(current))
        return std::nullopt;
    const auto root = DriveRootOf(RecordOf(current));
    if (!root)
        ShowMessage(m_host.Text("Messages/MSG0140"));
    return root;
}

void MainWindow::onChangeChosenDrivePasswordClicked() {
    // Nothing happens when there is no usable root; the message has already been shown where one
    // applies.
    if (const auto root = ChosenDriveRoot())
        ChangePasswordOf(FromPath(*root));
}

void MainWindow::onProtectSelectedDriveClicked() {
    const auto root = ChosenDriveRoot();
    // The facade's check for the root can refuse before the password dialog opens.
    if (!root || Refuses(Action::Lock, m_facade.CheckLock(*root, kProtectRoot)))
        return;
    ui::CPasswordUI dialog(m_host);
    ui::PlaceDialog(*this, dialog);
    dialog.SetWholeDrive(FromPath(*root));
    dialog.SetupLock();
    m_host.Run(dialog);
    // An empty password is treated like a cancel.
    if (dialog.WasCancelled() || dialog.Password().isEmpty())
        return;
    LockWithPassword(*root, dialog.Password(), kProtectRoot);
}

} // namespace sr::app
