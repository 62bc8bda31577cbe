// The full window's pages, dialogs and menu, under the offscreen platform.
#include "app/links.h"
#include "app/mainwindow.h"
#include "dialogs/passwordui.h"
#include "dialogs/texts.h"
#include "dialogs/unlockui.h"
#include "engine/vault.h"
#include "gui/gui_support.h"
#include "operation/operation.h"
#include "platform/drivehandle.h"
#include "platform/volumes.h"
#include "records/recordlines.h"
#include "support/language.h"
#include "support/linefile.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unistd.h>

using namespace sr;
using namespace sr::test;
namespace fsys = std::filesystem;

namespace {

// The drive page's line on what the last reading of the disks found, with "T"
// for its time.
QString DriveStatus(Window& w) {
    // Built once and reused on every call; each hh:mm:ss in the label becomes "T", so a status
    // read at 12:03:45 compares equal to one built with "T" whatever the clock says.
    static const QRegularExpression time("\\d\\d:\\d\\d:\\d\\d");
    // text() returns a copy, so the replacement changes only the returned string and never the
    // label itself.
    return w.window.findChild<QLabel*>("driveStatus")->text().replace(time, "T");
}

// Looks the table up by object name among all of the window's descendants; the pages are built by
// the window, so the name is the only handle a test has on them.
QTableWidget* Table(Window& w, const char* name) {
    return w.window.findChild<QTableWidget*>(name);
}

// item() is null for an empty cell, so this is only called on cells that the window is expected to
// have filled.
QString CellText(QTableWidget* table, int row, int column) {
    return table->item(row, column)->text();
}

// Icons cannot be compared directly, so both are rendered at 16 by 16 and the images are compared
// pixel by pixel; the picture is a resource path such as ":/image/lock_status.png".
bool SameImage(const QIcon& a, const char* picture) {
    return a.pixmap(16, 16).toImage() == QIcon(picture).pixmap(16, 16).toImage();
}

// Presses a row the way a person does: a click on its first cell.
void ClickRow(QTableWidget* table, int row, bool twice = false) {
    // The centre of the first cell, in viewport coordinates, because mouse events on an item view
    // go to its viewport and not to the table widget.
    const QPoint at = table->visualItemRect(table->item(row, 0)).center();
    // A single click selects the row and makes it current, which is what the unlock and restore
    // buttons act on.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    // A double click follows the first click, as a person's would, so the row is already selected
    // when the double-click handler runs.
    if (twice)
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
}

// One removable disk: a partition at `root` (none when empty) and a free area.
FakeDiskFacts OneStick(const std::string& root) {
    // Fake facts that the window reads in place of the system's disks.
    FakeDiskFacts facts;
    platform::VolumeFacts volume;
    volume.device = "/dev/sdz1";
    // An empty root stands for a partition without a mount point; the drive tree then shows it as
    // not mounted.
    volume.root = root;
    // Must match the key of facts.disks below, so that the window lists this partition under that
    // disk.
    volume.diskNumber = 1;
    volume.partitionNumber = 1;
    volume.partitionType = 0x0C;
    volume.fileSystem = "FAT32";
    // Offsets are in bytes: the partition begins at sector 2048 and runs 100,000 sectors of 512
    // bytes, so it ends at sector 102,048 and leaves the rest of the disk as a free area.
    volume.startingOffset = 2048 * 512;
    volume.partitionLength = 100'000 * 512;
    facts.volumes = {volume};
    // Keyed by disk number 1, the same number as volume.diskNumber above.
    facts.disks[1] = {100, 255, 63, 512, true};
    return facts;
}

// Builds the dialog kinds the lock flow should show, adding the system-drive question right after
// the browser when it applies; {"browser", "set-password", "information"} with true gives browser,
// question, set-password, information.
QStringList Expected(std::initializer_list<const char*> kinds, bool questionAfterBrowser) {
    QStringList list;
    for (const char* kind : kinds) {
        list << kind;
        if (questionAfterBrowser && QString(kind) == "browser")
            list << "question";
    }
    return list;
}

} // namespace

// Records the local files the desktop services were asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    // Filled in the order the requests arrive, so the help page is expected first and the support
    // page second.
    QList<QUrl> urls;

  public slots:
    // A public slot because QDesktopServices calls it by the name given to setUrlHandler ("open");
    // it records the URL and opens nothing.
    void open(const QUrl& url) { urls.push_back(url); }
};

// QTest runs each private slot as a test function; a slot whose name ends in _data supplies the
// rows for the slot of the same name without the suffix.
class FullWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Choice 0 locks with a marker file and unlocks through the button; choice 1 hides the item
    // and unlocks by double click, so both ways of unlocking are exercised.
    void lockThenUnlockARow_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("marker, unlock button") << 0 << false;
        QTest::newRow("hidden, double click") << 1 << true;
    }

    void lockThenUnlockARow() {
        QFETCH(int, choice);
        QFETCH(bool, doubleClick);
        World world;
        const auto file = world.drive() / "a.txt";
        WriteText(file, "alpha");
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        w.window.show();
        // On the system volume the lock flow asks an extra question, so the expected dialogs
        // depend on where the temporary drive lies.
        const bool onSystem = platform::IsOnSystemVolume(file);

        DialogRecorder recorder;
        // The browser is answered with this path, and the set-password dialog with the lock type
        // at index `choice`.
        recorder.choose = Q(file);
        recorder.choice = choice;
        w.Click("lockButton");
        QCOMPARE(recorder.Kinds(), Expected({"browser", "set-password", "information"}, onSystem));
        QCOMPARE(recorder.dialogs.back().text, Message("Messages/MSG0105"));
        QVERIFY(!fsys::exists(file));
        // Only the marker lock leaves a ".kvlt" file beside the vanished item.
        QCOMPARE(fsys::exists(world.drive() / "a.txt.kvlt"), choice == 0);
        auto* locks = Table(w, "lockTable");
        QCOMPARE(locks->rowCount(), 1);
        // Column 0 holds the path and column 3 the status.
        QCOMPARE(CellText(locks, 0, 0), Q(file));
        QCOMPARE(CellText(locks, 0, 3), Message("MainWnd/Locked"));
        w.window.showHistoryPage(); // the history is read when it is shown
        QCOMPARE(Table(w, "historyTable")->rowCount(), 1);
        w.window.showLockPage();

        // Cleared so that the kinds compared next come from the unlock alone.
        recorder.dialogs.clear();
        if (doubleClick) {
            ClickRow(locks, 0, true);
        } else {
            ClickRow(locks, 0);
            w.Click("unlockButton");
        }
        // No browser this time: the chosen row already names the item.
        QCOMPARE(recorder.Kinds(), QStringList({"enter-password", "success"}));
        QCOMPARE(recorder.dialogs[1].text, Message("Messages/MSG0103").replace("%s", Q(file)));
        QCOMPARE(recorder.dialogs[1].path, Q(file));
        QCOMPARE(ReadText(file), std::string("alpha"));
        QCOMPARE(locks->rowCount(), 0);
        w.window.showHistoryPage();
        // Two history rows, one for the lock and one for the unlock.
        QCOMPARE(Table(w, "historyTable")->rowCount(), 2);
    }

    // A folder disguised on another computer has no row here: restore asks for it,
    // by the name it has now, and names the folder where it came back.
    void restoreWithoutARowAsksForTheFolder() {
#ifdef _WIN32
        // QSKIP ends the test here, so nothing below runs on Windows.
        QSKIP("a folder stands for a drive mounted elsewhere only on Linux");
#endif
        // A first world disguises the folder, with its own records of that.
        World first;
        const auto folder = first.drive() / "docs";
        WriteText(folder / "a.txt", "a");
        QCOMPARE(first.Run(kDisguiseRecycleBin, folder, u"pw"), 0);
        World world;
        // Every entry of the first drive moves to the second world's drive, as if the same stick
        // were now mounted elsewhere; the second world holds no record of the disguise.
        for (const auto& entry : fsys::directory_iterator(first.drive()))
            fsys::rename(entry.path(), world.drive() / entry.path().filename());
        const auto moved = world.drive() / "docs";
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        w.window.show();
        w.window.showDisguisePage();
        // With no record there is no row to click, so restore has to ask for the folder.
        QCOMPARE(Table(w, "disguiseTable")->rowCount(), 0);
        DialogRecorder recorder;
        // The browser is answered with the folder's disguised name, not the name it had before.
        recorder.choose = Q(moved) + ".{645FF040-5081-101B-9F08-00AA002F954E}";
        w.Click("restoreButton");
        QCOMPARE(recorder.Kinds(), QStringList({"browser", "enter-password", "success"}));
        // The browser was opened for folders.
        QCOMPARE(recorder.dialogs[0].text, QString("folders"));
        // The success message names the folder as it stands after the restore, without the suffix.
        QCOMPARE(recorder.dialogs[2].text, Message("Messages/MSG0108").replace("%s", Q(moved)));
        QCOMPARE(ReadText(moved / "a.txt"), std::string("a"));
    }

    // Each page changes the password of what it shows: a row of the lock page, a
    // folder chosen from the disguise page, the drive chosen on the drive page. A
    // wrong current password is said and asked again; nothing moves.
    void changePasswordOnEachPage_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("lock page, a row") << "lock";
        QTest::newRow("disguise page, no row") << "disguise";
        QTest::newRow("drive page") << "drive";
    }

    void changePasswordOnEachPage() {
        QFETCH(QString, page);
        World world;
        const auto file = world.drive() / "a.txt";
        const auto folder = world.drive() / "docs";
        WriteText(file, "a");
        WriteText(folder / "b.txt", "b");
        // The fake stick's partition sits at the world's drive, so the drive page lists the drive
        // that was just protected.
        FakeDiskFacts facts = OneStick(Q(world.drive()).toStdString());
        Window w(world);
        // From here on the window reads disks from these facts rather than from the system.
        w.window.UseDiskFacts(&facts);
        DialogRecorder recorder;
        QString link, failure;
        // How each page selects its item; it runs again before the second attempt, so each attempt
        // starts from a chosen item.
        std::function<void()> choose;
        int openCode = 0;
        std::filesystem::path opened;
        if (page == "lock") {
            // Locked before the window is set up, so the lock table lists the item from the start.
            QCOMPARE(world.Run(kLockHidden, file, u"pw"), 0);
            w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
            link = "changeLockPasswordLink", failure = Message("Messages/MSG0119");
            choose = [&] { ClickRow(Table(w, "lockTable"), 0); };
            // What opens the item afterwards, to prove which password it now takes.
            openCode = kUnlockItem, opened = file;
        } else if (page == "disguise") {
            QCOMPARE(world.Run(kDisguiseRecycleBin, folder, u"pw"), 0);
            w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
            w.window.showDisguisePage();
            link = "changeDisguisePasswordLink", failure = Message("Messages/MSG0116");
            choose = [&] {
                // The disguise page has no row to pick here; the item is chosen by answering the
                // browser with the disguised name.
                recorder.choose = Q(folder) + ".{645FF040-5081-101B-9F08-00AA002F954E}";
            };
            openCode = kRestore, opened = folder;
        } else {
            QCOMPARE(world.Run(kProtectRoot, world.drive(), u"pw"), 0);
            w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
            w.window.showDrivePage();
            auto* tree = w.window.findChild<QTreeWidget*>("driveTree");
            link = "changeDrivePasswordLink", failure = Message("Messages/MSG0119");
            // Child 0 of the first disk is the stick's partition, the world's drive.
            choose = [&, tree] { tree->setCurrentItem(tree->topLevelItem(0)->child(0)); };
            openCode = kUnprotectRoot, opened = world.drive();
        }
        w.window.show();
        // A manifest of the drive taken before the wrong attempt; it must be the same afterwards.
        const auto before = Manifest(world.drive());
        choose();
        recorder.password = "wrong";
        w.Click(link.toUtf8().constData());
        // filter() keeps the kinds that contain "password" (such as "change-password"), so exactly
        // one password dialog was shown.
        QCOMPARE(recorder.Kinds().filter("password").size(), 1);
        // The error is the reason appended to the message for that kind of operation.
        QCOMPARE(recorder.dialogs.back().text, Message("Messages/MSG0150") + failure);
        QCOMPARE(Manifest(world.drive()), before);

        recorder.dialogs.clear();
        recorder.password = "pw";
        choose();
        w.Click(link.toUtf8().constData());
        QCOMPARE(recorder.Kinds().filter("password"), QStringList({"change-password"}));
        QCOMPARE(recorder.dialogs.back().text, Message("Messages/MSG0149"));
        // After the change, the old password is refused with code 86 and the new one opens the
        // item with 0.
        QCOMPARE(world.Run(openCode, opened, u"pw"), 86);
        QCOMPARE(world.Run(openCode, opened, u"new"), 0);
        QCOMPARE(ReadText(file), std::string("a"));
        QCOMPARE(ReadText(folder / "b.txt"), std::string("b"));
    }

    void cancelledStepsChangeNothing_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("browser cancelled") << "browser";
        QTest::newRow("system drive question declined") << "question";
        QTest::newRow("password dialog cancelled") << "password";
    }

    void cancelledStepsChangeNothing() {
        QFETCH(QString, step);
        World world;
        const auto file = world.drive() / "a.txt";
        WriteText(file, "a");
        // Off the system volume there is no question to decline.
        if (step == "question" && !platform::IsOnSystemVolume(file))
            SKIP_UNLESS_CI("the temporary folder is not on the system's volume here");
        const auto before = Manifest(world.drive());
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        DialogRecorder recorder;
        // An empty answer stands for a cancelled browser.
        recorder.choose = step == "browser" ? QString() : Q(file);
        recorder.declineQuestions = step == "question";
        recorder.cancelPassword = step == "password";
        w.Click("lockButton");
        // Neither an outcome nor an error is shown, and the manifest check below proves that
        // nothing moved.
        QVERIFY(!recorder.Kinds().contains("information") && !recorder.Kinds().contains("error"));
        QCOMPARE(Manifest(world.drive()), before);
        QCOMPARE(Table(w, "lockTable")->rowCount(), 0);
    }

    // A drive root chosen on the lock page (the volume table says it is one, however
    // long its path) is offered only the protection of the whole drive.
    void lockPageProtectsAChosenDriveRootWhole() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        DialogRecorder recorder;
        // The drive root itself is chosen in the lock page's browser.
        recorder.choose = Q(world.drive());
        w.Click("lockButton");
        QVERIFY(recorder.Kinds().contains("set-password"));
        // Every set-password dialog shown offers the whole-drive protection as its only choice.
        for (const auto& shown : recorder.dialogs)
            if (shown.kind == "set-password")
                QCOMPARE(shown.choices, QStringList({Message("MainWnd/LockPartition")}));
        QVERIFY(vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()));
        QCOMPARE(recorder.dialogs.back().text, Message("Messages/MSG0105"));
    }

    // Only a marker's ".kvlt" is dropped from the chosen path; a dot in a
    // folder's own name stays.
    void openAndUnlock_data() {
        // Choice 0 locks with a marker and 1 hides the folder; the marker row answers with the
        // ".kvlt" file, the hidden row with the folder's own name, dot and all.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("marker file chosen") << 0 << "my.data.kvlt";
        QTest::newRow("hidden folder typed") << 1 << "my.data";
    }

    void openAndUnlock() {
        QFETCH(int, choice);
        QFETCH(QString, chosen);
        World world;
        const auto folder = world.drive() / "my.data";
        WriteText(folder / "inside.txt", "x");
        // Run codes 0 and 1 are the same lock types that the set-password dialog returns for those
        // two choices.
        QCOMPARE(world.Run(choice, folder, u"pw"), 0);
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        DialogRecorder recorder;
        recorder.choose = Q(world.drive() / chosen.toStdString());
        w.Click("openUnlockButton");
        QCOMPARE(recorder.Kinds(), QStringList({"browser", "enter-password", "success"}));
        // The success dialog names "my.data", so only the ".kvlt" was taken off the chosen path.
        QCOMPARE(recorder.dialogs[2].path, Q(folder));
        QCOMPARE(ReadText(folder / "inside.txt"), std::string("x"));
        // Unlocking also removes the marker file.
        QVERIFY(!fsys::exists(world.drive() / "my.data.kvlt"));
    }

    void disguiseThenRestore() {
        World world;
        const auto folder = world.drive() / "docs";
        WriteText(folder / "a.txt", "a");
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        w.window.show();
        DialogRecorder recorder;
        recorder.choose = Q(folder);
        // Index 3 of the disguise choices, which the dialog returns as code 8 and the table shows
        // as GuiseType4.
        recorder.choice = 3; // network places
        w.Click("disguiseButton");
        QCOMPARE(recorder.Kinds(), QStringList({"browser", "set-password", "information"}));
        QCOMPARE(recorder.dialogs[0].text, QString("folders"));
#ifdef _WIN32
        QCOMPARE(recorder.dialogs[2].text, Message("Messages/MSG0110"));
#else // where the disguise shows, and what it is here
        // Elsewhere the success message has a second paragraph appended after a blank line.
        QCOMPARE(recorder.dialogs[2].text,
                 Message("Messages/MSG0110") + "\n\n" + Message("Messages/MSG0152"));
#endif
        QVERIFY(!fsys::exists(folder));
        auto* disguised = Table(w, "disguiseTable");
        QCOMPARE(disguised->rowCount(), 1);
        QCOMPARE(CellText(disguised, 0, 0), Q(folder));
        QCOMPARE(CellText(disguised, 0, 1), Message("MainWnd/GuiseType4"));
        QCOMPARE(CellText(disguised, 0, 3), Message("MainWnd/DisguiseValid"));
        w.window.showHistoryPage();
        // The history page shows the lock history first; this button switches it to the disguise
        // history.
        w.Click("disguiseHistoryButton");
        QCOMPARE(Table(w, "historyTable")->rowCount(), 1);
        // The history says what was done: disguised as the chosen object.
        QCOMPARE(CellText(Table(w, "historyTable"), 0, 1),
                 Message("MainWnd/DisguisedAs").arg(Message("MainWnd/GuiseType4")));
        w.window.showDisguisePage();

        recorder.dialogs.clear();
        // Selecting the row supplies the folder, so the restore shows no browser.
        ClickRow(disguised, 0);
        w.Click("restoreButton");
        QCOMPARE(recorder.Kinds(), QStringList({"enter-password", "success"}));
        QCOMPARE(recorder.dialogs[1].text, Message("Messages/MSG0108").replace("%s", Q(folder)));
        QCOMPARE(ReadText(folder / "a.txt"), std::string("a"));
        QCOMPARE(disguised->rowCount(), 0);
        w.window.showHistoryPage();
        w.Click("disguiseHistoryButton");
        QCOMPARE(Table(w, "historyTable")->rowCount(), 2);
    }

    // What no password changes is refused as soon as the item is chosen: no
    // question about the system drive, no password asked in vain.
    void refusalsComeBeforeAnyPassword() {
        World world;
        // On no drive the program can use, as a file in memory (tmpfs) is.
        WriteText(world.temp.path() / "loose.txt", "l");
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        DialogRecorder recorder;
        recorder.choose = Q(world.temp.path() / "loose.txt");
        w.Click("lockButton");
        QCOMPARE(recorder.Kinds(), QStringList({"browser", "error"}));
        // The error is the lock failure message followed by its reason, shown before any password
        // dialog.
        QCOMPARE(recorder.dialogs.back().text,
                 Message("Messages/MSG0104") + Message("Messages/MSG0154"));

        recorder.dialogs.clear();
        // The program's own folder is refused for a disguise.
        recorder.choose = Q(world.programFolder);
        w.window.showDisguisePage();
        w.Click("disguiseButton");
        QCOMPARE(recorder.Kinds(), QStringList({"browser", "error"}));
        QCOMPARE(recorder.dialogs.back().text,
                 Message("Messages/MSG0109") + Message("Messages/MSG0127"));
        QCOMPARE(ReadText(world.temp.path() / "loose.txt"), std::string("l"));

        // A drive protected already, chosen on the lock page.
        WriteText(world.drive() / "a.txt", "a");
        // Code 2 is the whole-drive protection that the set-password dialog returns for a drive
        // root.
        QCOMPARE(world.Run(2, world.drive(), u"pw"), 0);
        recorder.dialogs.clear();
        recorder.choose = Q(world.drive());
        w.window.showLockPage();
        w.Click("lockButton");
        QCOMPARE(recorder.Kinds(), QStringList({"browser", "error"}));
        QCOMPARE(recorder.dialogs.back().text,
                 Message("Messages/MSG0104") + Message("Messages/MSG0117"));
    }

    // The browser opens in the home folder, then where the last one chose, titled
    // in the window's language; the one that unlocks lists markers first.
    void browserOpensWhereTheLastOneChose() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        DialogRecorder recorder;
        // Each password dialog is cancelled, so only the browsers are examined.
        recorder.cancelPassword = true;
        recorder.choose = Q(world.drive() / "a.txt");
        w.Click("lockButton");
        QCOMPARE(recorder.dialogs[0].title, Message("MainWnd/ChooseItem"));
        // The first browser of the session opens in the home folder.
        QCOMPARE(QDir(recorder.dialogs[0].path), QDir::home());
        // The lock browser offers at most one filter.
        QVERIFY(recorder.dialogs[0].choices.size() <= 1); // all files

        recorder.dialogs.clear();
        // An empty answer cancels the unlock browser; it still opens in the drive, the folder of
        // the file chosen last.
        recorder.choose.clear();
        w.Click("openUnlockButton");
        QCOMPARE(QDir(recorder.dialogs[0].path), QDir(Q(world.drive())));
        // The unlock browser lists the marker filter before all files.
        QCOMPARE(recorder.dialogs[0].choices,
                 QStringList({Message("MainWnd/MarkerFilter"), Message("MainWnd/AllFiles")}));
        w.window.showDisguisePage();
        // The disguise browser is dialogs[1], since dialogs[0] is still the unlock browser
        // recorded above.
        w.Click("disguiseButton");
        QCOMPARE(recorder.dialogs[1].title, Message("MainWnd/ChooseFolder"));
    }

    // No caption of the full window goes below a readable size or past its button,
    // in any language.
    void captionsStayReadableInEveryLanguage() {
        World world;
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        w.window.show();
        // One member-function pointer per page, so each page can be shown in turn inside the
        // language loop.
        void (app::MainWindow::*const pages[])() = {
            &app::MainWindow::showLockPage, &app::MainWindow::showDisguisePage,
            &app::MainWindow::showDrivePage, &app::MainWindow::showHistoryPage};
        for (const auto& language : world.language->GetLanguageList()) {
            QAction choice;
            // The language id travels in the action's data, as it does in the language menu.
            choice.setData(QString::fromStdString(language.id));
            w.window.onMenuAction(&choice);
            // A change of language rebuilds the window and the old widgets go through deleteLater;
            // flushing those deletions keeps findChildren from returning old buttons.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const auto show : pages) {
                (w.window.*show)();
                // Lets the page's layout settle, so sizes and positions are the ones a user would
                // see.
                QCoreApplication::processEvents();
                QList<QRect> taken; // where the buttons seen so far lie
                for (auto* button : w.window.findChildren<QPushButton*>()) {
                    // Hidden buttons and buttons without a caption are not measured.
                    if (!button->isVisible() || button->text().isEmpty())
                        continue;
                    const QString where = QString::fromStdString(language.id) + " " +
                                          button->objectName() + " " + button->text();
                    // 10 points is the smallest caption size allowed.
                    QVERIFY2(button->font().pointSize() >= 10, qPrintable(where));
                    // The width the style needs for the caption, its icon, padding and
                    // borders (an icon may be higher than the caption needs).
                    QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(where));
                    // An empty rectangle with no flags gives the size the caption needs when drawn
                    // in the button's font, breaks included.
                    const QRect text =
                        QFontMetrics(button->font()).boundingRect(QRect(), 0, button->text());
                    QVERIFY2(text.height() <= button->height(), qPrintable(where));
                    // Nor does a row of buttons run past the window, or one over another.
                    const QRect place(button->mapTo(&w.window, QPoint()), button->size());
                    // QRect::right() is x + width - 1, so a button fits when right() is less than
                    // the window's width.
                    QVERIFY2(place.right() < w.window.width(), qPrintable(where));
                    for (const QRect& other : taken)
                        QVERIFY2(!place.intersects(other), qPrintable(where));
                    taken << place;
                }
            }
        }
    }

    // Enter on a focused button presses it, as Space does; Escape leaves the full
    // window open.
    void enterPressesTheFocusedButton() {
        World world;
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        w.window.show();
        DialogRecorder recorder;
        auto* lock = w.window.findChild<QPushButton*>("lockButton");
        lock->setFocus();
        // Return opens the lock browser; the recorder has no answer, so that browser is cancelled.
        QTest::keyClick(lock, Qt::Key_Return);
        QCOMPARE(recorder.Kinds(), QStringList({"browser"}));
        // Escape goes to the focused button and must not close the full window.
        QTest::keyClick(lock, Qt::Key_Escape);
        QVERIFY(w.window.isVisible());
    }

    // Unlock is offered once a row is chosen (before, it is shown disabled and does
    // nothing), and no more once the table is filled again.
    void unlockFollowsTheChosenRow() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        QCOMPARE(world.Run(kLockWithMarker, world.drive() / "a.txt", u"pw"), 0);
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        QCOMPARE(Table(w, "lockTable")->rowCount(), 1);
        auto* unlock = w.window.findChild<QPushButton*>("unlockButton");
        // No row is selected yet, so unlock is disabled.
        QVERIFY(!unlock->isEnabled());
        DialogRecorder recorder;
        // Pressing the disabled button shows no dialog at all.
        w.Click("unlockButton");
        QVERIFY(recorder.dialogs.empty());
        ClickRow(Table(w, "lockTable"), 0);
        QVERIFY(unlock->isEnabled());
        // Refreshing fills the table again, clears the selection and disables unlock once more.
        w.Click("refreshLockButton");
        QVERIFY(!unlock->isEnabled());
        QVERIFY(Table(w, "lockTable")->selectedItems().isEmpty());
    }

    // A wrong password is said and the dialog stays, the password selected to be
    // typed again; the right one then opens the entry from the same dialog.
    void wrongPasswordIsAskedAgain_data() {
        QTest::addColumn<bool>("disguised");
        QTest::newRow("unlock") << false;
        QTest::newRow("restore") << true;
    }
    void wrongPasswordIsAskedAgain() {
        QFETCH(bool, disguised);
        World world;
        const auto entry = world.drive() / "a";
        WriteText(entry / "a.txt", "a");
        // The entry is locked hidden, or disguised as the recycle bin, with the password "right".
        QCOMPARE(world.Run(disguised ? kDisguiseRecycleBin : kLockHidden, entry, u"right"), 0);
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        disguised ? w.window.showDisguisePage() : w.window.showLockPage();
        w.window.show();
        auto* table = Table(w, disguised ? "disguiseTable" : "lockTable");
        DialogRecorder recorder;
        recorder.password = "wrong";
        // Typed into the same dialog after the error.
        recorder.retryPassword = "right";
        ClickRow(table, 0);
        w.Click(disguised ? "restoreButton" : "unlockButton");
        // One enter-password record only: the dialog stayed open for the second try and did not
        // come back as a new dialog.
        QCOMPARE(recorder.Kinds(), QStringList({"enter-password", "error", "success"}));
        QVERIFY(recorder.dialogs[0].askedAgain);
        // The error is the operation's failure message followed by the wrong-password reason.
        QCOMPARE(recorder.dialogs[1].text,
                 Message(disguised ? "Messages/MSG0112" : "Messages/MSG0107") +
                     Message("Messages/MSG0119"));
        QCOMPARE(ReadText(entry / "a.txt"), std::string("a"));
        QCOMPARE(table->rowCount(), 0);
    }

    void setPasswordValidatesInOrder_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("key");
        // The checks run in order: both fields empty, then the confirmation empty, then a
        // mismatch; the comparison heeds case, so "Secret" and "secret" fail.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Messages/MSG0101";
        QTest::newRow("confirmation empty") << "a"
                                            << ""
                                            << "Messages/MSG0102";
        QTest::newRow("case differs") << "Secret"
                                      << "secret"
                                      << "Messages/MSG0113";
        QTest::newRow("equal") << "same"
                               << "same"
                               << "";
    }

    void setPasswordValidatesInOrder() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, key);
        World world;
        TestHost host(world);
        DialogRecorder recorder;
        ui::CPasswordUI dialog(host);
        // The dialog works on a path as text; nothing at this path has to exist.
        dialog.SetTargetPath("/media/usb/folder");
        dialog.SetupLock();
        // A known position, so the position of the error message can be worked out.
        dialog.move(80, 40);
        dialog.show();
        // fields[0] is taken as the password and fields[1] as its confirmation.
        auto fields = dialog.findChildren<QLineEdit*>();
        fields[0]->setText(first);
        fields[1]->setText(second);
        // The confirm handler is called directly, so no button has to be clicked.
        dialog.onConfirmClicked();
        if (key.isEmpty()) {
            QVERIFY(recorder.dialogs.empty());
            QVERIFY(!dialog.WasCancelled());
            QCOMPARE(dialog.Password(), first);
        } else {
            QCOMPARE(recorder.dialogs.size(), size_t(1));
            QCOMPARE(recorder.dialogs[0].text, Message(key.toUtf8().constData()));
            // The message is placed at an eighth of 600 across and a quarter of 250 down from the
            // dialog: (80 + 75, 40 + 62) = (155, 102), with integer division.
            QCOMPARE(recorder.dialogs[0].position, QPoint(80 + 600 / 8, 40 + 250 / 4));
            QVERIFY(dialog.isVisible());
            // A refused entry leaves the dialog open and counts as cancelled until a valid one is
            // confirmed.
            QVERIFY(dialog.WasCancelled());
        }
    }

    void setPasswordChoices_data() {
        QTest::addColumn<bool>("disguise");
        QTest::addColumn<bool>("wholeDrive");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<unsigned>>("codes");
        // Each row pairs the dialog's choices in order with the codes it returns for them: 0 and 1
        // for a folder, 2 for a drive root, 5 to 8 for the disguises.
        QTest::newRow("folder") << false << false << "/media/usb/folder"
                                << QStringList{"MainWnd/LockNoHid", "MainWnd/LockHid"}
                                << QList<unsigned>{0, 1};
        QTest::newRow("drive root") << false << true << "/media/usb"
                                    << QStringList{"MainWnd/LockPartition"} << QList<unsigned>{2};
        QTest::newRow("disguise") << true << false << "/media/usb/folder"
                                  << QStringList{"MainWnd/GuiseOpr1", "MainWnd/GuiseOpr2",
                                                 "MainWnd/GuiseOpr3", "MainWnd/GuiseOpr4"}
                                  << QList<unsigned>{5, 6, 7, 8};
    }

    void setPasswordChoices() {
        QFETCH(bool, disguise);
        QFETCH(bool, wholeDrive);
        QFETCH(QString, target);
        QFETCH(QStringList, keys);
        QFETCH(QList<unsigned>, codes);
        World world;
        TestHost host(world);
        // A fresh dialog for each choice, since confirming ends it.
        for (int i = 0; i < keys.size(); ++i) {
            ui::CPasswordUI dialog(host);
            // A drive root is given as a whole drive, anything else as a target path.
            wholeDrive ? dialog.SetWholeDrive(target) : dialog.SetTargetPath(target);
            disguise ? dialog.SetupDisguise() : dialog.SetupLock();
            auto* combo = dialog.findChild<QComboBox*>();
            QCOMPARE(combo->count(), keys.size());
            QCOMPARE(combo->itemText(i), Message(keys[i].toUtf8().constData()));
            combo->setCurrentIndex(i);
            // Every field gets the same text, so the password and its confirmation agree.
            for (QLineEdit* field : dialog.findChildren<QLineEdit*>())
                field->setText("pw");
            dialog.onConfirmClicked();
            QVERIFY(!dialog.WasCancelled());
            // Index i of the combo box must come back as codes[i].
            QCOMPARE(unsigned(dialog.ChosenCode()), codes[i]);
        }
    }

    void passwordDialogsCountEveryOtherCloseAsCancel() {
        World world;
        TestHost host(world);
        DialogRecorder recorder;
        // Way 0 is the close button, 1 is Escape and 2 is a plain close(); each counts as
        // cancelled even with a password typed.
        for (int way = 0; way < 3; ++way) {
            ui::CUnLockUI dialog(host);
            dialog.SetupUnlock();
            dialog.show();
            dialog.findChild<QLineEdit*>()->setText("typed");
            if (way == 0)
                dialog.onCloseClicked();
            else if (way == 1)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
            QVERIFY(!dialog.isVisible());
            QVERIFY(dialog.WasCancelled());
        }
        ui::CUnLockUI empty(host);
        empty.SetupRestore();
        // Confirming an empty password shows one message and leaves the dialog cancelled.
        empty.onConfirmClicked();
        QCOMPARE(recorder.dialogs.size(), size_t(1));
        QCOMPARE(recorder.dialogs[0].text, Message("Messages/MSG0101"));
        QVERIFY(empty.WasCancelled());

        // A single space counts as a password and is returned unchanged.
        ui::CUnLockUI space(host); // a password of one space is a password
        space.SetupUnlock();
        space.findChild<QLineEdit*>()->setText(" ");
        space.onConfirmClicked();
        QVERIFY(!space.WasCancelled());
        QCOMPARE(space.Password(), QString(" "));
    }

    // Each history line shows in the current language, whichever language (or the
    // English words of other copies) wrote it, with the icon of what it did; a
    // line nobody wrote stays as it is, with the closed icon.
    void historyShowsEveryLineInTheCurrentLanguage() {
        World world;
        Window w(world);
        // Returns the key's text in the named language: GetStringInEveryLanguage is indexed like
        // GetLanguageList, so the language's position in that list picks its string; at() throws
        // on a language that is not in the list.
        const auto in = [&](const char* language, const char* key) {
            const auto& list = world.language->GetLanguageList();
            const auto at = std::find_if(list.begin(), list.end(),
                                         [&](const auto& item) { return item.id == language; });
            return QString::fromStdString(
                world.language->GetStringInEveryLanguage(key).at(at - list.begin()));
        };
        const struct {
            QString stored;
            // With a null key, the expected text is the stored text unchanged.
            const char* shown; // a key, or null: as stored
            const char* icon;
        } entries[] = {
            {"Decryption", "MainWnd/LockType4", ":/image/unlock_status.png"},
            {"Portable Decryption", "MainWnd/LockType5", ":/image/unlock_status.png"},
            {in("French", "MainWnd/LockType4"), "MainWnd/LockType4", ":/image/unlock_status.png"},
            {in("zh-CN", "MainWnd/LockType5"), "MainWnd/LockType5", ":/image/unlock_status.png"},
            {"Decryption ", nullptr, ":/image/lock_status.png"},
            {in("Japan", "MainWnd/LockType1"), "MainWnd/LockType1", ":/image/lock_status.png"},
            {in("Deutsche", "MainWnd/PasswordChanged"), "MainWnd/PasswordChanged",
             ":/image/lock_status.png"},
        };
        // Each entry becomes a lock record line of the lock history, with the stored text as its
        // type.
        for (const auto& entry : entries)
            QVERIFY(!linefile::AppendLine(
                fs::DriveHandle(world.recordsFolder), world.recordsFolder / "EncryptHistory.ini",
                recordlines::FormatLockLine(
                    {entry.stored.toStdU16String(), u"/media/usb/x", u"2026-12-12"})));
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        w.window.showHistoryPage();
        auto* history = Table(w, "historyTable");
        QCOMPARE(history->rowCount(), 7);
        // The newest line is shown first, so the first line written is expected in the last row,
        // row 6, and the last line written in row 0.
        int row = 6; // the newest line first
        for (const auto& entry : entries) {
            QCOMPARE(CellText(history, row, 1), entry.shown ? Message(entry.shown) : entry.stored);
            QVERIFY2(SameImage(history->item(row, 0)->icon(), entry.icon),
                     qPrintable(entry.stored));
            --row;
        }
        // Only the lock history was written, so the disguise history is empty.
        w.Click("disguiseHistoryButton");
        QCOMPARE(history->rowCount(), 0);
    }

    // A lock recorded in one language shows its type in the language chosen later.
    void lockTypeFollowsTheLanguage() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        QCOMPARE(world.Run(kLockWithMarker, world.drive() / "a.txt", u"pw"), 0);
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        // The lock type is shown in the language in use when the window was set up.
        QCOMPARE(CellText(Table(w, "lockTable"), 0, 1), Message("MainWnd/LockType1"));
        QAction french;
        french.setData("French");
        w.window.onMenuAction(&french);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Proves that the switch took effect, so the comparison below checks the French text and
        // not the old one again.
        QVERIFY(Message("MainWnd/LockType1").contains("Verrouill"));
        QCOMPARE(CellText(Table(w, "lockTable"), 0, 1), Message("MainWnd/LockType1"));
    }

    // The navigation column marks the page shown; a change of language rebuilds
    // the window on that page.
    void languageSwitchRebuildsTheWindow() {
        World world;
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        // Collects the checked navigation buttons; exactly one should be checked, the page shown.
        const auto marked = [&] {
            QStringList names;
            for (auto* button : w.window.findChildren<QPushButton*>())
                if (button->isChecked())
                    names << button->objectName();
            return names;
        };
        QCOMPARE(marked(), QStringList({"lockPageButton"}));
        w.Click("disguisePageButton");
        QCOMPARE(marked(), QStringList({"disguisePageButton"}));
        // French is chosen twice; the second time it is already current and the window is still
        // rebuilt.
        for (const char* language : {"French", "French"}) { // the current one rebuilds too
            auto* before = w.window.findChild<QWidget*>("fullWindow");
            auto* menu = w.window.findChild<QMenu*>("languageMenu");
            QAction* choice = nullptr;
            for (QAction* action : menu->actions())
                if (action->data().toString() == language)
                    choice = action;
            QVERIFY(choice);
            w.window.onMenuAction(choice);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            auto* after = w.window.findChild<QWidget*>("fullWindow");
            // A new full-window widget stands in place of the old one.
            QVERIFY(after && after != before);
            QCOMPARE(world.language->GetLanguage(), std::string("French"));
            QCOMPARE(w.window.findChild<QPushButton*>("lockButton")->text(),
                     Message("MainWnd/OpenLock"));
            QVERIFY(Message("MainWnd/OpenLock").contains("Verrouiller"));
            QCOMPARE(marked(), QStringList({"disguisePageButton"}));
            // The rebuilt window comes back on the page shown before the switch.
            QVERIFY(w.window.findChild<QWidget*>("disguisePage")->isVisibleTo(after));
            // The default action of the language menu marks the current language and carries an
            // icon.
            auto* current = w.window.findChild<QMenu*>("languageMenu")->defaultAction();
            QVERIFY(current);
            QCOMPARE(current->data().toString(), QString(language));
            QVERIFY(!current->icon().isNull());
        }
    }

    // The protect button follows the current item, by click or arrow key: offered
    // for partitions, not for a disk or an unallocated area; a partition without a
    // mount point says why nothing can be done there. F5 reads the disks again.
    void driveTreeFollowsTheCurrentItem() {
        World world;
        FakeDiskFacts facts = OneStick(Q(world.drive()).toStdString());
        // A second partition, a copy of the first with no mount point.
        auto unmounted = facts.volumes.front();
        unmounted.device = "/dev/sdz2";
        unmounted.root.clear();
        unmounted.partitionNumber = 2;
        // It begins at sector 200,000, after the first partition ends at sector 102,048, so a free
        // area lies between the two and another lies after the second.
        unmounted.startingOffset = 200'000 * 512;
        facts.volumes.push_back(unmounted);
        Window w(world);
        w.window.UseDiskFacts(&facts);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        auto* tree = w.window.findChild<QTreeWidget*>("driveTree");
        auto* button = w.window.findChild<QPushButton*>("protectDriveButton");
        auto* link = w.window.findChild<QPushButton*>("changeDrivePasswordLink");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* disk = tree->topLevelItem(0);
        QCOMPARE(disk->text(0), Message("MainWnd/DiskName") + " 1");
        // Four children: the partition, the free area from sector 102,048 to 200,000, the
        // unmounted partition and the free area after it.
        QCOMPARE(disk->childCount(), 4); // partition, free area, unmounted partition, free area
        QCOMPARE(disk->child(0)->text(0), Q(world.drive()));
        QCOMPARE(disk->child(0)->text(1), QString("FAT32"));
        // A free area has no name in the first column.
        QCOMPARE(disk->child(1)->text(0), QString());
        QCOMPARE(disk->child(2)->text(0), Message("MainWnd/NotMounted"));

        const struct {
            QTreeWidgetItem* item;
            bool enabled;
            QStringList dialogs; // what pressing protect shows
        } rows[] = {{disk, false, {}},
                    {disk->child(0), true, {"set-password"}},
                    {disk->child(1), false, {}},
                    {disk->child(2), true, {"information"}}};
        for (const auto& row : rows) {
            tree->setCurrentItem(row.item);
            QCOMPARE(button->isEnabled(), row.enabled);
            QCOMPARE(link->isEnabled(), row.enabled);
            // Only the mounted partition gets the highlighted button style.
            QCOMPARE(button->styleSheet().contains("rgb(48,81,109)"), row.item == disk->child(0));
            DialogRecorder recorder;
            // The password dialog is cancelled, so no row ends up protecting the drive.
            recorder.cancelPassword = true;
            w.window.onProtectSelectedDriveClicked();
            QCOMPARE(recorder.Kinds(), row.dialogs);
            if (row.item == disk->child(2))
                QCOMPARE(recorder.dialogs[0].text, Message("Messages/MSG0140"));
            QVERIFY(!vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()));
        }
        // The arrow keys move the current item, and the button follows.
        tree->setCurrentItem(disk->child(1));
        tree->setFocus();
        // From the free area, Up moves to the partition and the button follows the current item.
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(tree->currentItem(), disk->child(0));
        QVERIFY(button->isEnabled());
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(tree->currentItem(), disk);
        QVERIFY(!button->isEnabled());

        // A stick plugged in later appears after a refresh, which says what it read.
        QCOMPARE(DriveStatus(w), Message("MainWnd/DrivesFound").arg("1", "T"));
        // Dropping the unmounted partition leaves the partition and one free area after the
        // refresh.
        facts.volumes.pop_back();
        w.Click("refreshDrivesButton");
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
    }

    void noDisksLeavesTheButtonAndLinkDisabled() {
        World world;
        FakeDiskFacts none;
        Window w(world);
        w.window.UseDiskFacts(&none);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        // With no disks the tree is empty and has no current item to act on.
        QCOMPARE(w.window.findChild<QTreeWidget*>("driveTree")->topLevelItemCount(), 0);
        QVERIFY(!w.window.findChild<QTreeWidget*>("driveTree")->currentItem());
        QVERIFY(!w.window.findChild<QPushButton*>("protectDriveButton")->isEnabled());
        QVERIFY(!w.window.findChild<QPushButton*>("changeDrivePasswordLink")->isEnabled());
        QCOMPARE(DriveStatus(w), Message("MainWnd/NoDriveFound").arg("T"));
        DialogRecorder recorder;
        w.window.onProtectSelectedDriveClicked();
        // Protect does nothing without a current item, not even a message.
        QVERIFY(recorder.dialogs.empty());
    }

    void protectThePickedPartition_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("protect") << "pw";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("empty password") << "";
    }

    void protectThePickedPartition() {
        QFETCH(QString, answer);
        World world;
        WriteText(world.drive() / "a.txt", "a");
        FakeDiskFacts facts = OneStick(Q(world.drive()).toStdString());
        Window w(world);
        w.window.UseDiskFacts(&facts);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        auto* tree = w.window.findChild<QTreeWidget*>("driveTree");
        QTreeWidgetItem* partition = tree->topLevelItem(0)->child(0);
        tree->setCurrentItem(partition);
        DialogRecorder recorder;
        recorder.password = answer;
        // "cancel" closes the password dialog; an empty answer confirms with no password.
        recorder.cancelPassword = answer == "cancel";
        w.Click("protectDriveButton");
        QCOMPARE(recorder.dialogs[0].choices, QStringList({Message("MainWnd/LockPartition")}));
        const bool protects = answer == "pw";
        QCOMPARE(vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()), protects);
        if (protects) {
            QCOMPARE(recorder.Kinds(), QStringList({"set-password", "information"}));
            QCOMPARE(recorder.dialogs[1].text, Message("Messages/MSG0105"));
            QCOMPARE(Table(w, "lockTable")->rowCount(), 1);
        } else {
            // An empty password shows exactly one information dialog and protects nothing; a
            // cancel shows none.
            QCOMPARE(recorder.Kinds().count("information"), answer.isEmpty() ? 1 : 0);
        }
    }

    // The same protect on a real file system: an ext4 image mounted for the test.
    void protectAPartitionOnAMountedImage() {
#ifdef _WIN32
        QSKIP("mounts a Linux file system image");
#else
        // Mounting a loop image needs root and mkfs.ext4.
        if (::geteuid() != 0 || std::system("command -v mkfs.ext4 >/dev/null") != 0)
            SKIP_UNLESS_CI("mounting a test image needs root and mkfs.ext4");
        World world(0);
        const auto image = world.temp.path() / "stick.img";
        const auto mount = world.temp.path() / "stick";
        fsys::create_directories(mount);
        // Makes a 16 MiB file, formats it as ext4 quietly and loop-mounts it at `mount`; && stops
        // at the first step that fails.
        const std::string make = "truncate -s 16M '" + image.string() + "' && mkfs.ext4 -q '" +
                                 image.string() + "' && mount -o loop '" + image.string() + "' '" +
                                 mount.string() + "'";
        if (std::system(make.c_str()) != 0)
            SKIP_UNLESS_CI("this machine cannot mount a loop image");
        // A destructor runs umount however the test ends, early QCOMPARE returns included; it is
        // declared after `world`, so it runs before world's temporary folder is removed.
        struct Unmount {
            std::string command;
            ~Unmount() { std::system(command.c_str()); }
        } unmount{"umount '" + mount.string() + "'"};
        // Registers the mount as a removable volume in the world's volume table, so the engine
        // works on it.
        world.volumes.volumes.push_back({mount, platform::DriveType::Removable});
        WriteText(mount / "photo.jpg", "pixels");
        FakeDiskFacts facts = OneStick(mount.string());
        Window w(world);
        w.window.UseDiskFacts(&facts);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        auto* tree = w.window.findChild<QTreeWidget*>("driveTree");
        QTreeWidgetItem* partition = tree->topLevelItem(0)->child(0);
        tree->setCurrentItem(partition);
        DialogRecorder recorder;
        w.Click("protectDriveButton");
        QCOMPARE(recorder.Kinds(), QStringList({"set-password", "information"}));
        QCOMPARE(recorder.dialogs[1].text, Message("Messages/MSG0105"));
        QVERIFY(vault::IsDriveProtected(fs::DriveHandle(mount), mount));
        // Protecting moves the drive's file out of sight, and unprotecting brings its content
        // back.
        QVERIFY(!fsys::exists(mount / "photo.jpg"));
        QCOMPARE(world.Run(kUnprotectRoot, mount, u"pw"), 0);
        QCOMPARE(ReadText(mount / "photo.jpg"), std::string("pixels"));
#endif
    }

    void helpAndSupportOpenPagesThatExist_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("page");
        QTest::newRow("English") << "English"
                                 << "English.html";
        QTest::newRow("zh-CN") << "zh-CN"
                               << "zh-CN.html";
        // A language id that contains both names picks French, the one found first.
        QTest::newRow("French before Deutsche") << "DeutscheFrench"
                                                << "French.html";
        // An unknown language falls back to the English page.
        QTest::newRow("unknown") << "Klingon"
                                 << "English.html";
    }

    void helpAndSupportOpenPagesThatExist() {
        QFETCH(QString, language);
        QFETCH(QString, page);
        QCOMPARE(app::HelpPageName(language.toStdString()), page);
        // The help and support URLs name local files that must exist.
        for (const QUrl& url : {app::HelpPage(language.toStdString()), app::SupportPage()})
            QVERIFY2(QFile::exists(url.toLocalFile()), qPrintable(url.toLocalFile()));

        World world;
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::Full, {});
        UrlCatcher catcher;
        // File URLs go to the catcher's open slot, so nothing opens during the test.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        // Menu actions are matched by their data, not by their captions, which depend on the
        // language.
        for (QAction* action : w.window.findChild<QMenu*>("mainMenu")->actions())
            if (action->data() == "Help" || action->data() == "Support")
                w.window.onMenuAction(action);
        // Removed before the catcher goes out of scope.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.urls.size(), 2);
        // The help page opened is the one for the window's current language.
        QCOMPARE(catcher.urls[0], app::HelpPage(world.language->GetLanguage()));
        QCOMPARE(catcher.urls[1], app::SupportPage());
    }
};

// Creates the application object and runs every private slot of FullWindowTest; the .moc include
// below supplies the meta-object code for the Q_OBJECT classes defined in this file.
QTEST_MAIN(FullWindowTest)
#include "fullwindow_tests.moc"
