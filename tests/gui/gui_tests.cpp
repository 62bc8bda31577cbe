// The window, its compact panels and the dialogs, under the offscreen platform.
// Dialogs are answered through the modal hook, so nothing waits for a person.
#include "app/drivepath.h"
#include "app/instancechannel.h"
#include "app/loghandler.h"
#include "app/mainwindow.h"
#include "core/temp_drive.h"
#include "dialogs/itembrowser.h"
#include "dialogs/messagebox.h"
#include "dialogs/modal.h"
#include "dialogs/passwordui.h"
#include "dialogs/successui.h"
#include "dialogs/texts.h"
#include "dialogs/unlockui.h"
#include "engine/movelist.h"
#include "engine/vault.h"
#include "gui/gui_support.h"
#include "operation/operation.h"
#include "platform/drivehandle.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <optional>
#include <vector>

using namespace sr;
using sr::test::World;
using sr::test::WriteText;
using namespace sr::test;

// Records the local files the desktop services were asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    // Keeps a reference, so the list must outlive the catcher.
    explicit UrlCatcher(QList<QUrl>& urls) : m_urls(urls) {}

  public slots:
    // Must stay a slot named `open`, because setUrlHandler is given this method by name.
    void open(const QUrl& url) { m_urls.push_back(url); }

  private:
    QList<QUrl>& m_urls;
};

// QTEST_MAIN runs each private slot as a test case; a slot ending in _data supplies the rows of
// the slot with the same name.
class GuiTest : public QObject {
    Q_OBJECT

  private slots:
    // The same DrivePanel mode picks its panel from the drive's state. An unprotected drive gets
    // the protect panel at 600x350, and a protected one gets the unlock panel at 600x300.
    void modeFollowsThePasswordFile() {
        World world;
        Window w(world);
        const QString drive = Q(world.drive()) + "/";
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, drive);
        QCOMPARE(w.window.size(), QSize(600, 350));
        QVERIFY(w.window.findChild<QWidget*>("protectPanel"));
        QCOMPARE(w.window.DrivePath(), drive);
        // It says what its button does, which drive it protects, and what will happen.
        QCOMPARE(w.window.findChild<QPushButton*>("confirmButton")->text(),
                 Message("MainWnd/ProtectUSB"));
        QCOMPARE(w.Caption(),
                 Message("MainWnd/ProtectThisDrive") + ": " + QDir::toNativeSeparators(drive));
        QCOMPARE(w.window.findChild<QLabel*>("protectExplained")->text(),
                 Message("MainWnd/ProtectExplained"));

        // The drive is protected outside the window, so the second SetWindowMode must read the
        // drive again to show the unlock panel.
        QCOMPARE(world.Run(kProtectRoot, world.drive(), u"pw"), 0);
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, drive);
        QCOMPARE(w.window.size(), QSize(600, 300));
        const auto* unlockPanel = w.window.findChild<QWidget*>("unlockPanel");
        QVERIFY(unlockPanel);
        QCOMPARE(unlockPanel->findChild<QPushButton*>("confirmButton")->text(),
                 Message("MainWnd/UnLock"));
        QCOMPARE(unlockPanel->findChild<QLabel*>("driveCaption")->text(),
                 Message("MainWnd/UnlockThisDrive") + ": " + QDir::toNativeSeparators(drive));

        // Mode 1 is the unlock panel whatever the drive holds; mode 3 keeps the size.
        World empty;
        w.window.SetWindowMode(app::MainWindow::Mode::UnlockPanel, Q(empty.drive()));
        QCOMPARE(w.window.size(), QSize(600, 300));
        w.window.SetWindowMode(app::MainWindow::Mode::Full, Q(empty.drive()));
        QCOMPARE(w.window.size(), QSize(600, 300));
        QVERIFY(w.window.findChild<QWidget*>("fullWindow"));
    }

    // The rows fix the order of the checks. An empty first field gives MSG0101 even when the
    // confirmation is filled. An empty confirmation gives MSG0102. Texts that differ only in case
    // still differ and give MSG0113. On the unlock panel Field(1) is null, so `second` is not
    // typed.
    void validationShowsOneMessageInOrder_data() {
        QTest::addColumn<bool>("protectPanel");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("key");
        QTest::newRow("unlock, empty") << false << ""
                                       << ""
                                       << "Messages/MSG0101";
        QTest::newRow("protect, first empty") << true << ""
                                              << "x"
                                              << "Messages/MSG0101";
        QTest::newRow("protect, both empty") << true << ""
                                             << ""
                                             << "Messages/MSG0101";
        QTest::newRow("protect, second empty") << true << "x"
                                               << ""
                                               << "Messages/MSG0102";
        QTest::newRow("protect, case differs") << true << "Secret"
                                               << "secret"
                                               << "Messages/MSG0113";
    }

    void validationShowsOneMessageInOrder() {
        QFETCH(bool, protectPanel);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, key);
        World world;
        WriteText(world.drive() / "a.txt", "a");
        const auto before = test::Manifest(world.drive());
        Window w(world);
        w.window.SetWindowMode(protectPanel ? app::MainWindow::Mode::DrivePanel
                                            : app::MainWindow::Mode::UnlockPanel,
                               Q(world.drive()));
        w.window.show();
        // The recorder is built before the click, so the single message is answered instead of run
        // with exec().
        DialogRecorder recorder;
        w.Type(first, second);
        w.Click("confirmButton");
        QCOMPARE(recorder.dialogs.size(), size_t(1));
        // Message takes a C string, so the fetched key is encoded first.
        QCOMPARE(recorder.dialogs[0].text, Message(key.toUtf8().constData()));
        QVERIFY(w.window.isVisible());
        // The manifest comparison shows that a refused input left every file on the drive as it
        // was.
        QCOMPARE(test::Manifest(world.drive()), before);
    }

    void protectSucceedsAndCloses() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()) + "/");
        w.window.show();
        DialogRecorder recorder;
        // The password holds a non-ASCII letter, so its encoding is exercised on the way to the
        // engine.
        w.Type("pässword", "pässword");
        w.Click("confirmButton");
        QCOMPARE(recorder.dialogs.size(), size_t(1));
        QCOMPARE(recorder.dialogs[0].text, Message("Messages/MSG0105"));
        QVERIFY(!w.window.isVisible());
        QVERIFY(vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()));
        QVERIFY(!std::filesystem::exists(world.drive() / "a.txt"));
        QVERIFY(std::filesystem::exists(world.drive() / vault::VaultPath() / "a.txt"));
    }

    void protectFailureKeepsThePanel() {
        World world(1, platform::DriveType::CdRom); // a drive type that is never protected
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()));
        w.window.show();
        DialogRecorder recorder;
        w.Type("pw", "pw");
        w.Click("confirmButton");
        QCOMPARE(recorder.dialogs.size(), size_t(1));
        QVERIFY(recorder.dialogs[0].text.startsWith(Message("Messages/MSG0104")));
        // The failure message has detail appended after MSG0104's text, so it must be strictly
        // longer.
        QVERIFY(recorder.dialogs[0].text.size() > Message("Messages/MSG0104").size());
        QVERIFY(w.window.isVisible());
        QVERIFY(!vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()));
    }

    void unlockWithWrongPasswordKeepsPanelAndField() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        QCOMPARE(world.Run(kProtectRoot, world.drive(), u"right"), 0);
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()) + "/");
        w.window.show();
        DialogRecorder recorder;
        // Only the first field is typed; the unlock panel has one.
        w.Type("wrong");
        w.Click("confirmButton");
        QCOMPARE(recorder.dialogs.size(), size_t(1));
        // A refused password gives one message made of two texts joined, MSG0107 and then MSG0119.
        QCOMPARE(recorder.dialogs[0].text,
                 Message("Messages/MSG0107") + Message("Messages/MSG0119"));
        QVERIFY(w.window.isVisible());
        QCOMPARE(w.Field(0)->text(), QString("wrong"));
        QVERIFY(vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()));
    }

    // The unlock panel's link, reached with Tab after the buttons, changes the
    // drive's password and leaves the panel as it was.
    void unlockPanelChangesThePassword() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        QCOMPARE(world.Run(kProtectRoot, world.drive(), u"right"), 0);
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()) + "/");
        w.window.show();
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // From the password field, Tab reaches confirm, then cancel, then the change link; each
        // step checks the newly focused widget.
        for (const char* next : {"confirmButton", "cancelButton", "changePasswordLink"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
        }
        DialogRecorder recorder;
        // The change dialog gets "right" as the current password and the recorder's default "new"
        // twice.
        recorder.password = "right";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The change dialog comes first because the recorder records it before clicking OK, and
        // the result message of the change follows it.
        QCOMPARE(recorder.Kinds(), QStringList({"change-password", "information"}));
        QVERIFY(recorder.dialogs[0].path.startsWith(Q(world.drive())));
        QCOMPARE(recorder.dialogs[1].text, Message("Messages/MSG0149"));
        QVERIFY(w.window.isVisible());
        // The old password is now refused with a nonzero result, and the new one unprotects.
        QCOMPARE(world.Run(kUnprotectRoot, world.drive(), u"right"), 86);
        QCOMPARE(world.Run(kUnprotectRoot, world.drive(), u"new"), 0);
        QCOMPARE(ReadText(world.drive() / "a.txt"), std::string("a"));
    }

    // After a cut-off protect whose entry the drive lost, the unlock brings back
    // the rest, names the lost entry and closes: nothing is left to unlock.
    void unlockNamingALostEntryCloses() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        QCOMPARE(world.Run(kProtectRoot, world.drive(), u"pw"), 0);
        // The move list now also names gone.txt, which the vault does not hold, so the unlock
        // meets a lost entry.
        QVERIFY(!vault::WriteMoveList(fs::DriveHandle(world.drive()), {"a.txt", "gone.txt"}));
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()) + "/");
        w.window.show();
        DialogRecorder recorder;
        w.Type("pw");
        w.Click("confirmButton");
        QCOMPARE(recorder.dialogs.size(), size_t(1));
        QVERIFY(recorder.dialogs[0].text.startsWith(Message("Messages/MSG0107")));
        // The lost entry is named in quotes.
        QVERIFY(recorder.dialogs[0].text.contains("\"gone.txt\""));
        QVERIFY(!w.window.isVisible());
        QVERIFY(!vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()));
        QVERIFY(std::filesystem::exists(world.drive() / "a.txt"));
    }

    // A dot in the drive's name is part of the name: shown and unlocked whole.
    void unlockSucceedsWithTheWholePath_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "stick";
        QTest::newRow("dotted") << "my.stick";
    }

    void unlockSucceedsWithTheWholePath() {
        QFETCH(QString, name);
        // A world with no drives; the row's drive folder is created under the temp folder and
        // registered as a removable volume.
        World world(0);
        const auto drive = world.temp.path() / name.toStdString();
        std::filesystem::create_directories(drive);
        world.volumes.volumes.push_back({drive, platform::DriveType::Removable});
        WriteText(drive / "a.txt", "a");
        const auto before = test::Manifest(drive);
        QCOMPARE(world.Run(kProtectRoot, drive, u"pw"), 0);

        Window w(world);
        const QString drivePath = QDir::toNativeSeparators(Q(drive) + "/");
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, drivePath);
        QVERIFY(w.Caption().endsWith(": " + drivePath));
        w.window.show();
        DialogRecorder recorder;
        w.Type("pw");
        w.Click("confirmButton");
        QCOMPARE(recorder.dialogs.size(), size_t(1));
        QCOMPARE(recorder.dialogs[0].kind, QString("success"));
        // The success text is MSG0103 with %s replaced by the native drive path, so a dotted name
        // must appear whole.
        QCOMPARE(recorder.dialogs[0].text, Message("Messages/MSG0103").replace("%s", drivePath));
        QCOMPARE(recorder.dialogs[0].path, drivePath);
        QVERIFY(!w.window.isVisible());
        QVERIFY(!vault::IsDriveProtected(fs::DriveHandle(drive), drive));
        auto after = test::Manifest(drive); // the carried program folder stays
        // Entries under the program folder are dropped, so everything else must match the
        // pre-protect manifest exactly.
        std::erase_if(after, [](const std::string& e) { return e.starts_with("KestrelVaultExt"); });
        QCOMPARE(after, before);
    }

    // Cancel, Escape and Enter on the focused Cancel close the panel; the drive
    // stays as it was.
    void cancelClosesWithoutTouchingTheDrive_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("click") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("Enter on Cancel") << 2;
    }
    // No recorder is alive, so any dialog would be run modally by the host; none is expected.
    void cancelClosesWithoutTouchingTheDrive() {
        QFETCH(int, way);
        World world;
        WriteText(world.drive() / "a.txt", "a");
        const auto before = test::Manifest(world.drive());
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()));
        w.window.show();
        w.Type("pw", "pw");
        auto* cancel = w.window.findChild<QPushButton*>("cancelButton");
        if (way == 0) {
            cancel->click();
        } else if (way == 1) {
            QTest::keyClick(w.Field(0), Qt::Key_Escape);
        } else {
            // Focus is moved to Cancel first, so Return goes to Cancel and not to the default
            // button.
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Return);
        }
        QVERIFY(!w.window.isVisible());
        QCOMPARE(test::Manifest(world.drive()), before);
    }

    // A dialog opens offset by a third of the panel's size. For the 600x300 unlock panel at pos p,
    // the message lands at p + (200, 100).
    void dialogsOpenAThirdIntoTheWindow() {
        World world;
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::UnlockPanel, Q(world.drive()));
        w.window.move(90, 60);
        w.window.show();
        DialogRecorder recorder;
        w.Click("confirmButton"); // empty password: one message
        QCOMPARE(recorder.dialogs.size(), size_t(1));
        QCOMPARE(recorder.dialogs[0].position, w.window.pos() + QPoint(600 / 3, 300 / 3));
        // A dialog as wide as the panel is centred across it, not past its edge.
        recorder.cancelPassword = true;
        w.Click("changePasswordLink");
        QCOMPARE(recorder.dialogs.size(), size_t(2));
        // The change dialog is as wide as the panel, so its x offset is 0 and only the third of
        // the height remains.
        QCOMPARE(recorder.dialogs[1].position, w.window.pos() + QPoint(0, 300 / 3));
    }

    // Each panel and dialog opens active with its first field (or OK) focused, Tab
    // goes from the fields to the buttons, and Return there confirms.
    void keyboardAloneGoesThrough() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        // This host serves the dialogs built directly below; each Window brings its own host.
        TestHost host(world);
        const auto focusAfterShow = [](QWidget& window) {
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        };
        {
            Window w(world);
            w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()) + "/");
            focusAfterShow(w.window);
            QCOMPARE(QApplication::focusWidget(), w.Field(0));
            QTest::keyClicks(w.Field(0), "pw");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w.Field(1));
            QTest::keyClicks(w.Field(1), "pw");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("confirmButton"));
            // Backtab returns focus to the confirmation field, so Return there is what confirms
            // the protect.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            DialogRecorder recorder;
            QTest::keyClick(w.Field(1), Qt::Key_Return);
            QCOMPARE(recorder.Kinds(), QStringList({"information"}));
            QVERIFY(vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()));
        }
        {
            // The first block protected the drive, so the same mode now opens the unlock panel.
            Window w(world);
            w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()) + "/");
            focusAfterShow(w.window);
            QVERIFY(w.window.findChild<QWidget*>("unlockPanel"));
            QCOMPARE(QApplication::focusWidget(), w.Field(0));
            QTest::keyClicks(w.Field(0), "pw");
            DialogRecorder recorder;
            QTest::keyClick(w.Field(0), Qt::Key_Return);
            QCOMPARE(recorder.Kinds(), QStringList({"success"}));
            QCOMPARE(ReadText(world.drive() / "a.txt"), std::string("a"));
        }
        // The dialogs: Return in the first field presses OK.
        ui::CPasswordUI setPassword(host);
        setPassword.SetTargetPath(Q(world.drive() / "a.txt"));
        setPassword.SetupLock();
        focusAfterShow(setPassword);
        auto fields = setPassword.findChildren<QLineEdit*>();
        QCOMPARE(QApplication::focusWidget(), fields[0]);
        QTest::keyClicks(fields[0], "pw");
        QTest::keyClick(fields[0], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fields[1]);
        QTest::keyClicks(fields[1], "pw");
        QTest::keyClick(fields[1], Qt::Key_Return);
        QVERIFY(!setPassword.WasCancelled());
        QCOMPARE(setPassword.findChild<QLabel*>("targetPath")->toolTip(),
                 Q(world.drive() / "a.txt"));

        ui::CUnLockUI enterPassword(host);
        enterPassword.SetupUnlock();
        focusAfterShow(enterPassword);
        QCOMPARE(QApplication::focusWidget(), enterPassword.findChild<QLineEdit*>());
        QTest::keyClicks(QApplication::focusWidget(), "pw");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!enterPassword.WasCancelled());

        // Information and question boxes both focus OK, and Return gives result 0.
        for (const bool question : {false, true}) {
            ui::CMessageBox box(host);
            question ? box.SetQuestion("q") : box.SetInformation("i");
            focusAfterShow(box);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("okButton"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(!box.isVisible());
            QCOMPARE(box.GetResult(), 0);
        }
        ui::CSuccessUI success(host);
        focusAfterShow(success);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("okButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!success.isVisible());
    }

    // Qt's own texts follow the program's language where Qt has one.
    void qtTextsFollowTheLanguage() {
        // The English source text; the French translation must differ from it, and switching back
        // must restore it.
        const QString english = "Look in:";
        ui::UseQtTranslations("French");
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != english);
        ui::UseQtTranslations("English");
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), english);
    }

    // Paths go to the engine in the system's own form and come back unchanged,
    // whatever their script.
    void pathsGoThroughTheSystemsOwnForm() {
        for (const QString& name : {QString("plain.txt"), QString("Ünïcödé 日本.txt")}) {
            // The names include non-ASCII letters, so the native conversion in both directions is
            // covered.
            const QString path = QDir::toNativeSeparators(QDir::rootPath() + "stick/" + name);
#ifdef _WIN32
            // On Windows the engine's path is built from the wide string; elsewhere it is built
            // from the narrow one.
            QCOMPARE(app::ToPath(path), std::filesystem::path(path.toStdWString()));
#else
            QCOMPARE(app::ToPath(path), std::filesystem::path(path.toStdString()));
#endif
            QCOMPARE(app::FromPath(app::ToPath(path)), path);
        }
    }

    // Every column of the item browser, the date's included, shows whole.
    void browserColumnsShowWhole() {
        World world;
        WriteText(world.drive() / "a file with a long enough name.txt", "a");
        ui::CItemBrowser browser(false, "t", Q(world.drive()));
        browser.show();
        auto* tree = browser.findChild<QTreeView*>("treeView");
        const QAbstractItemView* list = tree; // where the width a column needs is public
        // The browser fills its model asynchronously, so the test waits for the first row before
        // measuring columns.
        QVERIFY(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }));
        int used = 0;
        for (int column = 0; column < tree->header()->count(); ++column) {
            QVERIFY2(tree->header()->sectionSize(column) >= list->sizeHintForColumn(column),
                     qPrintable(QString::number(column)));
            used += tree->header()->sectionSize(column);
        }
        // Besides each column fitting its contents, all columns together must fit the viewport
        // without a horizontal overflow.
        QVERIFY(used <= list->viewport()->width());
    }

    void onlyALeftDragMovesTheWindow() {
        World world;
        Window w(world);
        w.window.SetWindowMode(app::MainWindow::Mode::UnlockPanel, Q(world.drive()));
        w.window.move(100, 100);
        w.window.show();
        const QPoint start = w.window.pos();
        // The grab point is 50,20 inside the frame, so it lies on the window and not past its
        // edge.
        const QPoint grab = w.window.frameGeometry().topLeft() + QPoint(50, 20);

        SendMouse(w.window, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::RightButton);
        SendMouse(w.window, QEvent::MouseMove, grab + QPoint(40, 30), Qt::NoButton,
                  Qt::RightButton);
        QCOMPARE(w.window.pos(), start);

        if (QGuiApplication::platformName() == "windows")
            QSKIP("Windows moves the window itself, following the real mouse");
        SendMouse(w.window, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        SendMouse(w.window, QEvent::MouseMove, grab + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
        // A left-button drag of (40, 30) moves the window by the same (40, 30).
        QCOMPARE(w.window.pos(), start + QPoint(40, 30));
    }

    void messageBoxResults() {
        World world;
        TestHost host(world);
        struct Case {
            bool question;
            int button; // 0 OK, 1 Cancel, 2 right click
            int result;
        } cases[] = {{false, 0, 0}, {false, 2, 1}, {true, 0, 0}, {true, 1, 1}, {true, 2, 1}};
        for (const auto& c : cases) {
            ui::CMessageBox box(host);
            c.question ? box.SetQuestion("q") : box.SetInformation("i");
            box.show();
            if (c.button == 0)
                box.onOkClicked();
            else if (c.button == 1)
                box.onCancelClicked();
            else
                SendMouse(box, QEvent::MouseButtonPress, box.mapToGlobal(QPoint(50, 50)),
                          Qt::RightButton, Qt::RightButton);
            QVERIFY(!box.isVisible());
            QCOMPARE(box.GetResult(), c.result);
        }
        // A short text keeps the box's size; a long one (a failure naming lost
        // entries) makes it grow until the whole text shows, and one taller than
        // the screen scrolls; the text can be selected for copying.
        for (const int words : {3, 120, 1000}) {
            ui::CMessageBox box(host);
            box.SetInformation(QString("word ").repeated(words));
            box.show();
            auto* scroll = box.findChild<QScrollArea*>();
            auto* label = qobject_cast<QLabel*>(scroll->widget());
            QCOMPARE(box.width(), 400);
            QCOMPARE(box.height() > 150, words > 3);
            QVERIFY(box.height() <= box.screen()->availableGeometry().height());
            QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, words == 1000);
            QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
    }

    void successDialogOpensTheItemsFolder() {
        World world;
        TestHost host(world);
        WriteText(world.drive() / "a.txt", "a");
        QList<QUrl> opened;
        UrlCatcher catcher(opened);
        // File URLs now go to catcher.open instead of the desktop, so the opened folder is
        // recorded without launching anything.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        // A file item opens its parent folder; the drive itself opens the drive.
        for (const auto& [item, folder] : {std::pair{world.drive() / "a.txt", world.drive()},
                                           std::pair{world.drive(), world.drive()}}) {
            ui::CSuccessUI dialog(host);
            dialog.SetContent("done", Q(item));
            dialog.show();
            dialog.onOpenFolderClicked();
            QVERIFY(!dialog.isVisible());
            QCOMPARE(QDir(opened.last().toLocalFile()), QDir(Q(folder)));
        }
        // The default handler is restored so that later tests do not write into `opened` after
        // this test ends.
        QDesktopServices::unsetUrlHandler("file");
    }

    // The drive is the parent of the program folder, in native form with a trailing separator. The
    // root stays the root, and a dot in a name is kept.
    void drivePathIsTheParentOfTheProgramFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("drive");
#ifdef _WIN32
        QTest::newRow("program folder on a drive") << "E:/KestrelVaultExt"
                                                   << "E:\\";
        QTest::newRow("two folders deep") << "E:/A/B"
                                          << "E:\\A\\";
        QTest::newRow("dot in a name") << "E:/my.usb/Tools"
                                       << "E:\\my.usb\\";
        QTest::newRow("root") << "E:/"
                              << "E:\\";
        QTest::newRow("folder in the root") << "E:/Tools"
                                            << "E:\\";
#else
        QTest::newRow("program folder on a drive") << "/media/usb/KestrelVaultExt"
                                                   << "/media/usb/";
        QTest::newRow("two folders deep") << "/media/usb/A/B"
                                          << "/media/usb/A/";
        QTest::newRow("dot in a name") << "/media/my.usb/Tools"
                                       << "/media/my.usb/";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("folder in the root") << "/Tools"
                                            << "/";
#endif
    }

    void drivePathIsTheParentOfTheProgramFolder() {
        QFETCH(QString, folder);
        QFETCH(QString, drive);
        QCOMPARE(app::DrivePathFromExecutableFolder(folder), drive);
    }

    void onlyAMarkerExtensionIsDropped() {
        // Only the .kvlt ending is removed; another extension, or a path ending in a separator, is
        // returned unchanged.
        QCOMPARE(app::WithoutMarkerExtension("/d/a.txt.kvlt"), QString("/d/a.txt"));
        QCOMPARE(app::WithoutMarkerExtension("/d/my.data"), QString("/d/my.data"));
        QCOMPARE(app::WithoutMarkerExtension("/d/my.data/"), QString("/d/my.data/"));
    }

    void logHandlerAppendsDebugMessagesOnly() {
        test::TempFolder folder;
        const QString previous = QDir::currentPath();
        // The handler writes Log.txt in the current directory, so the test moves into its own
        // folder and moves back afterwards.
        QDir::setCurrent(Q(folder.path()));
        const auto old = qInstallMessageHandler(app::LogMessageHandler);
        qWarning("w");
        // Checked before any debug output: a warning alone must not create the log.
        const bool untouched = !QFile::exists("Log.txt");
        qDebug("x");
        qDebug("y");
        qInstallMessageHandler(old);
        QFile log("Log.txt");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray content = log.readAll();
        QDir::setCurrent(previous);
        QVERIFY(untouched);
        // Each debug message becomes one line prefixed "Debug: ", appended in order.
        QCOMPARE(content, QByteArray("Debug: x\nDebug: y\n"));
    }

    // The password never lands in a file (the log with debug output on, the
    // records, the drive, the program folder) nor in any dialog's text.
    void passwordIsNeverWrittenOrShown() {
        World world;
        WriteText(world.drive() / "a.txt", "a");
        const QString previous = QDir::currentPath();
        // The log lands in the temp folder, so the file scan below also covers it.
        QDir::setCurrent(Q(world.temp.path()));
        const auto old = qInstallMessageHandler(app::LogMessageHandler);
        const QString password = "Secr3t-Window-Pw";
        DialogRecorder recorder;
        {
            Window w(world);
            w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()) + "/");
            w.window.show();
            w.Type(password, password);
            w.Click("confirmButton");
        }
        // First a wrong password, the real one with "x" in front, then the right one; the recorder
        // expects an error and then a success.
        for (const QString& typed : {"x" + password, password}) {
            Window w(world);
            w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, Q(world.drive()) + "/");
            w.window.show();
            w.Type(typed);
            w.Click("confirmButton");
        }
        qInstallMessageHandler(old);
        QDir::setCurrent(previous);
        QCOMPARE(recorder.Kinds(), QStringList({"information", "error", "success"}));
        QVERIFY(!vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()));

        const QByteArray utf8 = password.toUtf8();
        // The UTF-16 form takes two bytes per character: 32 bytes for this 16-character password.
        const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()),
                               password.size() * 2);
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(world.temp.path())) {
            if (!entry.is_regular_file())
                continue;
            QFile file(Q(entry.path()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY2(!content.contains(utf8) && !content.contains(utf16),
                     qPrintable(Q(entry.path())));
            ++files;
        }
        // More than three files must be read, so that a scan which finds no files cannot pass.
        QVERIFY(files > 3);
        for (const auto& shown : recorder.dialogs)
            QVERIFY(!shown.text.contains(password));
    }

    // A second start, with any arguments, ends at once and brings the first
    // copy's window forward with what it was started for: its own stick's panel.
    void secondStartAsksTheFirstToShow() {
        test::TempFolder folder;
        // The folder is given owner-only access before it holds the lock and the channel.
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
        // The lock and the channel live in the test's own folder.
        const char* kPlaces[] = {"TMPDIR", "XDG_RUNTIME_DIR"};
        std::vector<std::optional<QByteArray>> before;
        for (const char* place : kPlaces) {
            before.push_back(qEnvironmentVariableIsSet(place) ? std::optional(qgetenv(place))
                                                              : std::nullopt);
            qputenv(place, QFile::encodeName(Q(folder.path())));
        }
        // The first copy must hold the claim, so the second start finds it and only asks it to
        // show.
        QVERIFY(app::ClaimInstance());
        QWidget first;
        app::CInstanceChannel channel(first);
        QSignalSpy asked(&channel, &app::CInstanceChannel::ShowRequested);

        QProcess second; // on this test's own platform, which it inherits
        second.start(QCoreApplication::applicationDirPath() + "/" STRONGROOM_GUI_BINARY_NAME,
                     {Q(folder.path() / "item.kvlt")});
        QVERIFY(second.waitForStarted());
        QVERIFY(asked.wait(10000));
        QVERIFY(second.waitForFinished(10000));
        // The saved variables are restored, or unset where they were unset, before any comparison
        // can end the test.
        for (std::size_t i = 0; i < std::size(kPlaces); ++i)
            before[i] ? qputenv(kPlaces[i], *before[i]) : qunsetenv(kPlaces[i]);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(first.isVisible());
        QCOMPARE(asked.at(0).at(0).toBool(), false);
        QCOMPARE(asked.at(0).at(1).toString(),
                 app::DrivePathFromExecutableFolder(QCoreApplication::applicationDirPath()));
    }

    // The running copy shows the panel of the stick a later start came from, and
    // keeps what it shows for a start from its own stick.
    void laterStartFromAnotherStickGetsItsPanel() {
        World own(2);
        Window w(own);
        const QString first = Q(own.drive(0)) + "/";
        const QString second = Q(own.drive(1)) + "/";
        QCOMPARE(own.Run(kProtectRoot, own.drive(1), u"pw"), 0);
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, first);
        // With false, the window moves to the other drive's panel; that drive is protected, so it
        // is the unlock panel.
        w.window.ShowForLaterStart(false, second);
        QCOMPARE(w.window.DrivePath(), second);
        QVERIFY(w.window.findChild<QWidget*>("unlockPanel"));
        w.window.ShowForLaterStart(true, second);
        QVERIFY(w.window.findChild<QWidget*>("fullWindow"));
        // With true, the full window opens at 1050x660.
        QCOMPARE(w.window.size(), QSize(1050, 660));
    }

    // A later start that arrives while an operation runs (the progress dialog lets
    // events through) waits its turn: the panel that runs it stays.
    void laterStartDuringAnOperationLeavesItsPanel() {
        World own(2);
        Window w(own);
        const QString first = Q(own.drive(0)) + "/";
        test::WriteText(own.drive(0) / "a.txt", "a");
        w.window.SetWindowMode(app::MainWindow::Mode::DrivePanel, first);
        w.window.show();
        // The progress callback runs while the protect is in progress, so the later start arrives
        // in the middle of the operation.
        own.facade().SetProgress([&](ProgressStep, std::uint64_t, std::uint64_t) {
            w.window.ShowForLaterStart(false, Q(own.drive(1)) + "/");
        });
        DialogRecorder recorder;
        w.Type("pw", "pw");
        w.Click("confirmButton");
        // The later start changed nothing: the panel still shows the first drive, and the protect
        // completed there.
        QCOMPARE(w.window.DrivePath(), first);
        QVERIFY(own.facade().IsProtected(own.drive(0)));
    }
};

// QTEST_MAIN creates the application and runs the test slots; the moc file is included because the
// Q_OBJECT classes are defined in this .cpp file.
QTEST_MAIN(GuiTest)
#include "gui_tests.moc"
