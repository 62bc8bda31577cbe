#include "app/drivepath.h"
#include "app/instancechannel.h"
#include "app/loghandler.h"
#include "app/mainwindow.h"
#include "application/environment.h"
#include "application/facade.h"
#include "dialogs/texts.h"
#include "platform/fs.h"
#include "platform/userdirs.h"
#include "support/language.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    // A program folder that carries its own Qt (qt.conf beside the program) loads
    // only its own plug-ins: one the host's settings name was built for another Qt.
    if (sr::fs::Exists(sr::platform::ExecutableFolder() / "qt.conf"))
        qunsetenv("QT_PLUGIN_PATH");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qInstallMessageHandler(sr::app::LogMessageHandler);
#ifdef _WIN32
    // Every size the task bar and Alt+Tab ask for.
    QApplication::setWindowIcon(QIcon(":/image/logo.ico"));
#else
    // X11 and Wayland desktops scale one picture; the ICO's largest frame alone
    // costs more to decode than every other picture of the panel.
    QApplication::setWindowIcon(QIcon(":/image/window_icon.png"));
#endif

    // "--full" opens the full window; every other argument (such as a marker
    // file's path from the file manager) is ignored.
    const bool full = QApplication::arguments().mid(1).contains("--full");
    const QString drivePath =
        sr::app::DrivePathFromExecutableFolder(QApplication::applicationDirPath());
    if (!sr::app::ClaimInstance()) {
        sr::app::AskFirstCopyToShow(full, drivePath);
        return 0;
    }
    sr::ui::DialogHost host(*sr::CLanguageManager::GetInstance());
    sr::ui::RegisterCarriedFonts(QApplication::applicationDirPath() + "/fonts",
                                 host.Language().GetLanguage());
    sr::ui::UseQtTranslations(host.Language().GetLanguage());
    sr::COperation facade(sr::DefaultEnvironment());
    sr::app::MainWindow window(facade, host);
    sr::app::CInstanceChannel channel(window);
    QObject::connect(&channel, &sr::app::CInstanceChannel::ShowRequested, &window,
                     &sr::app::MainWindow::ShowForLaterStart);
    window.SetWindowMode(
        full ? sr::app::MainWindow::Mode::Full : sr::app::MainWindow::Mode::DrivePanel, drivePath);
    window.show();
    QApplication::exec();
    return 0;
}
