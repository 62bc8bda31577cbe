#include "app/drivepath.h"
#include "app/drui.h"
#include "app/instancechannel.h"
#include "app/loghandler.h"
#include "dialogs/texts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qInstallMessageHandler(sr::app::LogMessageHandler);

    if (!sr::app::ClaimInstance()) {
        sr::app::AskFirstCopyToShow();
        return 0;
    }
    sr::ui::RegisterCarriedFonts(QApplication::applicationDirPath() + "/fonts");
    // "--full" opens the full window; every other argument (such as a marker
    // file's path from the file manager) is ignored.
    const bool full = QApplication::arguments().mid(1).contains("--full");
    const QString drivePath =
        sr::app::DrivePathFromExecutableFolder(QApplication::applicationDirPath());
    sr::app::DRUI window;
    sr::app::CInstanceChannel channel(window);
    window.SetWindowMode(full ? 3 : 2, drivePath);
    window.show();
    QApplication::exec();
    return 0;
}
