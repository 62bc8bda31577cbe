// One copy of the program at a time: a second start asks the first copy to bring
// its window forward and ends.
#pragma once

#include "platform/instance.h"

#include <QObject>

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
    void Show();

    QWidget& m_window;
    platform::ShowRequests m_requests;
};

} // namespace sr::app
