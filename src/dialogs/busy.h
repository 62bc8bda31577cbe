// Shown while the engine works on the window's thread: a busy cursor, and the
// clicks and keys that arrive meanwhile are dropped instead of running afterwards.
#pragma once

#include <QObject>

namespace sr::ui {

class BusyWhileWorking : public QObject {
  public:
    BusyWhileWorking();
    ~BusyWhileWorking() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs `work` (an engine call) with the busy cursor, and returns what it returns.
template <typename Work> auto WhileBusy(Work work) {
    const BusyWhileWorking busy;
    return work();
}

} // namespace sr::ui
