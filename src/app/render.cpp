// Renders the start-up panels and the dialogs to PNG files without a display, in
// each language named on the command line:
//   strongroom-render OUTDIR [LANGUAGE...]     (default: English French)
// Files are named LANGUAGE-WHAT.png. Run it with QT_QPA_PLATFORM=offscreen.
#include "app/mainwindow.h"
#include "application/facade.h"
#include "dialogs/changepasswordui.h"
#include "dialogs/messagebox.h"
#include "dialogs/passwordui.h"
#include "dialogs/successui.h"
#include "dialogs/texts.h"
#include "dialogs/unlockui.h"
#include "operation/operation.h"
#include "platform/disks.h"
#include "platform/userdirs.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/language.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <iostream>

namespace {

namespace fs = std::filesystem;

// A drive path for the pictures; nothing is read or written there.
const QString kExampleDrive = "/media/alex/TRAVEL-STICK/";

// One USB stick with a partition at the example drive and a free area after it.
class SampleDisks final : public sr::platform::DiskFacts {
  public:
    // Always succeeds with one volume, partition 1 of disk 1. It starts 2048 × 512 = 1,048,576
    // bytes in and is 28,000,000 × 512 = 14,336,000,000 bytes long.
    bool ReadVolumes(std::vector<sr::platform::VolumeFacts>& volumes) override {
        sr::platform::VolumeFacts stick;
        stick.device = "/dev/sdb1";
        stick.root = kExampleDrive.toStdString();
        stick.diskNumber = 1;
        stick.partitionNumber = 1;
        stick.partitionType = 0x0C;
        stick.fileSystem = "FAT32";
        stick.label = "TRAVEL-STICK";
        stick.startingOffset = 2048LL * 512;
        stick.partitionLength = 28'000'000LL * 512;
        stick.sizes = sr::platform::VolumeSizes{stick.partitionLength, 9'000'000'000};
        volumes = {stick};
        return true;
    }
    // Only disk 1 has geometry; any other number reads as none.
    std::optional<sr::platform::DiskGeometry> ReadGeometry(std::uint32_t disk) override {
        if (disk != 1)
            return std::nullopt;
        return sr::platform::DiskGeometry{1869, 255, 63, 512, true};
    }
};

// The widget is shown, activated and given one round of events so it is laid out and painted
// before grab. The file name joins the language and the picture's name, for example
// "French-success.png".
bool Save(QWidget& widget, const QString& folder, const QString& language, const char* what) {
    widget.show();
    widget.activateWindow(); // the focused field shows as a person sees it
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(language + "-" + what + ".png");
    // save takes the PNG format from the ".png" suffix.
    const bool saved = widget.grab().save(file);
    widget.hide();
    std::cout << (saved ? "wrote " : "FAILED ") << file.toStdString() << '\n';
    return saved;
}

bool RenderAll(const QString& folder, const QString& language, sr::COperation& facade,
               sr::ui::DialogHost& host) {
    // `ok &=` lets every picture be tried after a failed one. The result is false if any save
    // failed.
    bool ok = true;

    sr::app::MainWindow protect(facade, host);
    protect.SetWindowMode(sr::app::MainWindow::Mode::DrivePanel,
                          kExampleDrive); // no password file there: protect panel
    ok &= Save(protect, folder, language, "protect-panel");

    sr::app::MainWindow unlock(facade, host);
    unlock.SetWindowMode(sr::app::MainWindow::Mode::UnlockPanel, kExampleDrive);
    ok &= Save(unlock, folder, language, "unlock-panel");

    // `disks` is declared before `full`, so it outlives the window that holds its address, since
    // locals are destroyed in reverse order.
    SampleDisks disks;
    sr::app::MainWindow full(facade, host);
    // The sample disks are handed over before SetWindowMode builds the full window.
    full.UseDiskFacts(&disks);
    full.SetWindowMode(sr::app::MainWindow::Mode::Full, kExampleDrive);
    ok &= Save(full, folder, language, "lock-page");
    full.showDrivePage();
    ok &= Save(full, folder, language, "drive-page");
    full.showDisguisePage();
    ok &= Save(full, folder, language, "disguise-page");
    full.showHistoryPage();
    ok &= Save(full, folder, language, "history-page");

    sr::ui::CPasswordUI lock(host);
    lock.SetTargetPath(kExampleDrive + "Taxes 2026");
    lock.SetupLock();
    ok &= Save(lock, folder, language, "set-password");
    sr::ui::CUnLockUI unlockDialog(host);
    unlockDialog.SetupUnlock();
    ok &= Save(unlockDialog, folder, language, "enter-password");
    sr::ui::CChangePasswordUI change(host);
    // The callback accepts any passwords: the picture changes nothing.
    change.Setup(kExampleDrive + "Taxes 2026", [](const QString&, const QString&) { return true; });
    ok &= Save(change, folder, language, "change-password");

    sr::ui::CMessageBox information(host);
    information.SetInformation(host.Text("Messages/MSG0105"));
    ok &= Save(information, folder, language, "message-information");

    sr::ui::CMessageBox failure(host);
    // The failure text is followed by a reason, here MSG0119, as an engine's message would follow
    // it.
    failure.SetError(host.Text("Messages/MSG0107") + host.Text("Messages/MSG0119"));
    ok &= Save(failure, folder, language, "message-failure");

    // A failure that names the entries a cut-off drive lost: the box grows.
    sr::ui::CMessageBox lost(host);
    // MSG0126 is filled with five quoted names, enough to make the box grow.
    lost.SetError(host.Text("Messages/MSG0107") +
                  QString::fromStdString(sr::FormatMessage(
                      host.Text("Messages/MSG0126").toStdString(),
                      "\"Holiday 2026\", \"Tax return 2025.pdf\", \"Letters to the bank\", "
                      "\"Photos of the new flat\", \"Recipes\"")));
    ok &= Save(lost, folder, language, "message-long");

    sr::ui::CMessageBox question(host);
    question.SetQuestion(host.Text("Messages/MSG0121"));
    ok &= Save(question, folder, language, "message-question");

    sr::ui::CSuccessUI success(host);
    // MSG0103 is the Unlock success key, and TextsOf says it names the path, so it is filled with
    // the example drive.
    success.SetContent(
        QString::fromStdString(sr::FormatMessage(host.Text("Messages/MSG0103").toStdString(),
                                                 kExampleDrive.toStdString())),
        kExampleDrive);
    ok &= Save(success, folder, language, "success");
    return ok;
}

} // namespace

// Exit codes are 2 for a missing output folder argument, 1 when the example records or any picture
// fail, and 0 otherwise.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // mid(1) drops the program's own name. The first argument left is the output folder and the
    // rest are languages.
    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::cerr << "usage: strongroom-render OUTDIR [LANGUAGE...]\n";
        return 2;
    }
    const QString folder = arguments.takeFirst();
    if (arguments.isEmpty())
        arguments = {"English", "French"};
    // A folder that cannot be made shows up as FAILED saves.
    QDir().mkpath(folder);

    // Choosing a language rewrites config.ini, so the tool works on a copy of the
    // files beside the executable.
    QTemporaryDir programCopy;
    // QTemporaryDir removes the copy and its contents when programCopy goes out of scope at the
    // end of main.
    const fs::path copy = programCopy.path().toStdString();
    const fs::path program = sr::platform::ExecutableFolder();
    std::error_code ec;
    fs::copy_file(program / "config.ini", copy / "config.ini", ec);
    fs::copy(program / "Languages", copy / "Languages", fs::copy_options::recursive, ec);
    sr::CLanguageManager language(copy);
    sr::ui::DialogHost host(language);

    // A few records, so the full window's tables show what they hold; the
    // pictures run no operation.
    sr::CRecordManager records(copy / "records", language);
    // The records are kept in the temporary copy as well. "Taxes 2026" and "Letters" become
    // current locks with history, and "Old photos" is history only, as an unlock.
    const std::u16string drive = kExampleDrive.toStdU16String();
    const std::error_code written[] = {
        records.AddLockRecord(drive + u"Taxes 2026", sr::kLockWithMarker),
        records.AddLockHistory(drive + u"Taxes 2026", sr::kLockWithMarker),
        records.AddLockRecord(drive + u"Letters", sr::kLockHidden),
        records.AddLockHistory(drive + u"Letters", sr::kLockHidden),
        records.AddLockHistory(drive + u"Old photos", sr::kUnlockItem)};
    // Any error code that is set stops the tool before a picture is made.
    for (const auto& ec : written) {
        if (ec) {
            std::cerr << "cannot write the example records: " << ec.message() << '\n';
            return 1;
        }
    }
    const auto volumes = sr::platform::SystemVolumeTable();
    // `volumes` stays alive for the whole run because the environment holds only its raw pointer.
    // systemFolders is empty and registerMarkerType is left unset, so COperation::Lock would
    // register no marker type.
    sr::EngineEnvironment environment{volumes.get(), &records, &language, copy, {}};
    sr::COperation facade(environment);

    bool ok = true;
    for (const QString& id : arguments) {
        // The language is set before each RenderAll, so every widget built inside it takes that
        // language's texts.
        language.SetLanguage(id.toStdString());
        ok &= RenderAll(folder, id, facade, host);
    }
    return ok ? 0 : 1;
}
