// One copy of the program per user at a time: a second start asks the first copy
// to show what it was started for (its stick's panel, or the full window) and ends.
#pragma once

#include "platform/instance.h"

#include <QObject>
#include <QString>

class QWidget;

namespace sr::app {

inline constexpr const char* kInstanceName = "Strongroom_2018_For_Windows";

// Claims the user's lock; false when another copy of the user holds it.
bool ClaimInstance();

// Asks the copy that holds the lock to show the full window, or else the panel of
// the drive at `drivePath`; gives up quietly.
void AskFirstCopyToShow(bool full, const QString& drivePath);

// Listens for later starts: brings `window` forward for each and passes on what
// the later start was asked to show.
class CInstanceChannel : public QObject {
    Q_OBJECT

  public:
    explicit CInstanceChannel(QWidget& window);

  signals:
    void ShowRequested(bool full, const QString& drivePath);

  private:
    void Show(const QString& message);

    QWidget& m_window;
    platform::ShowRequests m_requests;
};

} // namespace sr::app
