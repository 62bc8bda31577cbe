// The start-up reference: the least a Qt 6 Widgets program does to show a window.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel window("Minimal Qt 6 Widgets window");
    window.resize(420, 300);
    window.show();
    return QApplication::exec();
}
