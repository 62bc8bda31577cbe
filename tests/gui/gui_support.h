// Helpers of the window tests: a world's window, and a recorder that answers
// every dialog the test hosts show, so nothing waits for a person.
#pragma once

#include "app/mainwindow.h"
#include "core/temp_drive.h"
#include "dialogs/host.h"

#include <QEvent>
#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <vector>

// A case this machine cannot run is skipped; under CI=true nothing may be skipped,
// so it fails.
#define SKIP_UNLESS_CI(reason)                                                                     \
    do {                                                                                           \
        if (qEnvironmentVariable("CI") == "true")                                                  \
            QFAIL(reason);                                                                         \
        QSKIP(reason);                                                                             \
    } while (false)

namespace sr::test {

QString Q(const std::filesystem::path& path);

// What the window showed: each dialog's kind, text, path and position.
struct Shown {
    QString kind; // information, error, question, success, browser, set-password,
                  // enter-password, change-password
    QString text;
    QString path; // the success dialog's, the change dialog's, the folder a browser opened
    QPoint position;
    QStringList choices;     // the set-password dialog's choice texts, the browser's filters
    QString title;           // the browser's
    bool askedAgain = false; // a refused password left selected in the open dialog
};

// Answers dialogs as a person would: the browser chooses `choose` (cancels when
// empty), password dialogs get `password` twice and the choice at `choice`
// (cancelled when `cancelPassword`), the change of a password gets `password` as
// the current one and `newPassword` twice, questions get OK unless
// `declineQuestions`; a refused password is typed again as `retryPassword`, if set.
class DialogRecorder {
  public:
    DialogRecorder();
    ~DialogRecorder();
    QStringList Kinds() const;
    void Answer(QDialog& dialog);

    QString choose;
    QString password = "pw";
    QString newPassword = "new";
    QString retryPassword; // typed again where a password was refused, unless empty
    int choice = 0;
    bool cancelPassword = false;
    bool declineQuestions = false;
    std::vector<Shown> dialogs;
};

// The host of a test's dialogs, in the world's language: each dialog goes to
// the recorder alive at the time, or is shown modally when there is none.
class TestHost : public ui::DialogHost {
  public:
    explicit TestHost(World& world);
    ~TestHost() override;
    void Run(QDialog& dialog) override;
};

// A window over a test world, in the world's language.
struct Window {
    explicit Window(World& world);

    QLineEdit* Field(int index);
    void Type(const QString& first, const QString& second = {});
    void Click(const char* buttonName);
    QString Caption();

    TestHost host;
    app::MainWindow window;
};

// A text in the language of the latest test host.
QString Message(const char* key);

void SendMouse(QWidget& widget, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons);

} // namespace sr::test
