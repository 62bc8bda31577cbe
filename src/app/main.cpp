#include "app/drivepath.h"
#include "app/drui.h"
#include "app/instancechannel.h"
#include "app/loghandler.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qInstallMessageHandler(sr::app::LogMessageHandler);

    if (!sr::app::ClaimInstance()) {
        sr::app::AskFirstCopyToShow();
        return 0;
    }
    // Arguments (such as a marker file's path from the file manager) are ignored.
    const QString drivePath =
        sr::app::DrivePathFromExecutableFolder(QApplication::applicationDirPath());
    sr::app::DRUI window;
    sr::app::CInstanceChannel channel(window);
    window.SetWindowMode(2, drivePath);
    window.show();
    QApplication::exec();
    return 0;
}
