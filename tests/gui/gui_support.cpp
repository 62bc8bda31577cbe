/*
 * Runs the window tests' dialogs without a person: each dialog a TestHost runs goes to the
 * DialogRecorder alive at that moment, which notes what the dialog shows in a Shown entry and
 * answers it by filling its fields and clicking its buttons. Construction registers a TestHost and
 * a DialogRecorder in file-level pointers, so a recorder must exist before the click that opens a
 * dialog, or Run falls back to a blocking exec(). Message reads texts through the registered host.
 * Window declares its host before its MainWindow, so the host exists when the window is built.
 */
#include "gui/gui_support.h"

#include "app/drivepath.h"
#include "dialogs/changepasswordui.h"
#include "dialogs/itembrowser.h"
#include "dialogs/messagebox.h"
#include "dialogs/passwordui.h"
#include "dialogs/successui.h"
#include "dialogs/texts.h"
#include "dialogs/unlockui.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace sr::test {

QString Q(const std::filesystem::path& path) {
    return app::FromPath(path);
}

namespace {

// The choices are read before OK is clicked, because that click can record further dialogs into
// the same vector that holds `shown`. Every line edit gets the same password, so a password field
// and its confirmation always match.
void AnswerPasswordDialog(ui::CPasswordDialog& dialog, const DialogRecorder& recorder,
                          Shown& shown) {
    if (auto* combo = dialog.findChild<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i)
            shown.choices << combo->itemText(i);
        combo->setCurrentIndex(recorder.choice);
    }
    if (recorder.cancelPassword) {
        dialog.close();
        return;
    }
    for (QLineEdit* field : dialog.findChildren<QLineEdit*>())
        field->setText(recorder.password);
    dialog.findChild<QPushButton*>("okButton")->click();
}

} // namespace

namespace {
DialogRecorder* g_recorder = nullptr;
// The newest host wins; a host clears this pointer on destruction only while it is still the
// registered one, so destroying an older host leaves a newer one in place.
const TestHost* g_host = nullptr;
} // namespace

TestHost::TestHost(World& world) : DialogHost(*world.language) {
    g_host = this;
}

TestHost::~TestHost() {
    if (g_host == this)
        g_host = nullptr;
}

// With a recorder, the dialog is answered in place and never shown modally, so the test goes on at
// once.
void TestHost::Run(QDialog& dialog) {
    if (g_recorder)
        g_recorder->Answer(dialog);
    else
        dialog.exec();
}

DialogRecorder::DialogRecorder() {
    g_recorder = this;
}

// Clears the hook whichever recorder registered last.
DialogRecorder::~DialogRecorder() {
    g_recorder = nullptr;
}

// The position is taken before answering, because answering closes the dialog. A dialog of any
// other type is recorded at the end with an empty kind and is neither shown nor answered.
void DialogRecorder::Answer(QDialog& dialog) {
    Shown shown;
    shown.position = dialog.pos();
    if (auto* box = qobject_cast<ui::CMessageBox*>(&dialog)) {
        shown.kind = box->IsQuestion()                                ? "question"
                     : box->GetKind() == ui::CMessageBox::Kind::Error ? "error"
                                                                      : "information";
        shown.text = box->Text();
        // Only a question can be declined; information and error boxes always get OK.
        box->IsQuestion() && declineQuestions ? box->onCancelClicked() : box->onOkClicked();
    } else if (auto* success = qobject_cast<ui::CSuccessUI*>(&dialog)) {
        shown.kind = "success";
        shown.text = success->Text();
        shown.path = success->Path();
        success->onCloseClicked();
    } else if (auto* browser = qobject_cast<ui::CItemBrowser*>(&dialog)) {
        shown.kind = "browser";
        shown.text = browser->fileMode() == QFileDialog::Directory ? "folders" : "items";
        shown.title = browser->windowTitle();
        shown.path = browser->directory().absolutePath();
        shown.choices = browser->nameFilters();
        // An empty `choose` means the test wants the browser cancelled.
        if (choose.isEmpty()) {
            browser->reject();
        } else {
            browser->selectFile(choose);
            browser->accept();
        }
    } else if (auto* change = qobject_cast<ui::CChangePasswordUI*>(&dialog)) {
        shown.kind = "change-password";
        // The change dialog's path is read from the tooltip of its targetPath label.
        shown.path = change->findChild<QLabel*>("targetPath")->toolTip();
        dialogs.push_back(shown); // before the messages of the change it runs
        if (cancelPassword) {
            change->close();
            return;
        }
        change->findChild<QLineEdit*>("currentPassword")->setText(password);
        change->findChild<QLineEdit*>("newPassword")->setText(newPassword);
        change->findChild<QLineEdit*>("confirmPassword")->setText(newPassword);
        change->findChild<QPushButton*>("okButton")->click();
        return;
    } else if (auto* set = qobject_cast<ui::CPasswordUI*>(&dialog)) {
        shown.kind = "set-password";
        dialogs.push_back(shown); // before the dialog's own messages
        AnswerPasswordDialog(*set, *this, dialogs.back());
        return;
    } else if (auto* enter = qobject_cast<ui::CUnLockUI*>(&dialog)) {
        shown.kind = "enter-password";
        dialogs.push_back(shown);
        // An index rather than a reference, since the retry's click can append dialogs and grow
        // the vector.
        const auto index = dialogs.size() - 1; // its messages follow it
        AnswerPasswordDialog(*enter, *this, dialogs.back());
        auto* field = enter->findChild<QLineEdit*>();
        if (!retryPassword.isEmpty() && enter->WasCancelled()) {
            // True when the refused text is wholly selected: for "pw", a selection length of 2.
            dialogs[index].askedAgain = field->selectionLength() == field->text().size();
            field->setText(retryPassword);
            enter->findChild<QPushButton*>("okButton")->click();
        }
        return;
    }
    dialogs.push_back(shown);
}

QStringList DialogRecorder::Kinds() const {
    QStringList kinds;
    for (const auto& shown : dialogs)
        kinds << shown.kind;
    return kinds;
}

Window::Window(World& world) : host(world), window(world.facade(), host) {}

// QList::value gives null past the end, so on a one-field panel Field(1) is null.
QLineEdit* Window::Field(int index) {
    return window.findChildren<QLineEdit*>().value(index);
}

void Window::Type(const QString& first, const QString& second) {
    Field(0)->setText(first);
    if (auto* confirm = Field(1))
        confirm->setText(second);
}

void Window::Click(const char* buttonName) {
    window.findChild<QPushButton*>(buttonName)->click();
}

QString Window::Caption() {
    return window.findChild<QLabel*>("driveCaption")->text();
}

QString Message(const char* key) {
    Q_ASSERT(g_host); // a text is read in the language of a test's host
    return g_host->Text(key);
}

// The local position is mapped from the global one, and sendEvent delivers the event before
// returning.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(widget.mapFromGlobal(global)), QPointF(global), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace sr::test
