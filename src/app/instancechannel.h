// One copy of the program at a time: a second start asks the first copy to bring
// its window forward and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

namespace sr::app {

inline constexpr const char* kInstanceName = "Strongroom_2018_For_Windows";

// Claims the machine-wide lock; false when another copy holds it.
bool ClaimInstance();

// Asks the copy that holds the lock to show its window; gives up quietly.
void AskFirstCopyToShow();

// Listens for later starts and brings `window` forward for each.
class CInstanceChannel : public QObject {
    Q_OBJECT

  public:
    explicit CInstanceChannel(QWidget& window);

  signals:
    void ShowRequested();

  private:
    QWidget& m_window;
    QLocalServer* m_server;
};

} // namespace sr::app
