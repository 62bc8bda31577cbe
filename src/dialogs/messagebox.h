// The program's message dialog: an information or error box with OK, or a
// question box with OK and Cancel. A right click closes it as Cancel would.
#pragma once

#include "dialogs/framelessdialog.h"
#include "dialogs/host.h"

class QLabel;
class QPushButton;

namespace sr::ui {

class CMessageBox : public CFramelessDialog {
    Q_OBJECT

  public:
    explicit CMessageBox(DialogHost& host, QWidget* parent = nullptr);

    enum class Kind { Information, Error, Question };
    void SetInformation(const QString& text);
    // What failed: the error icon and title.
    void SetError(const QString& text);
    void SetQuestion(const QString& text);
    // 0 after OK; 1 after Cancel or any other way of closing.
    int GetResult() const { return m_result; }
    bool IsQuestion() const { return m_kind == Kind::Question; }
    Kind GetKind() const { return m_kind; }
    QString Text() const;

  public slots:
    void onOkClicked();
    void onCancelClicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void Fill(Kind kind, const QString& text);

    DialogHost& m_host;
    int m_result = 1;
    Kind m_kind = Kind::Information;
    QLabel* m_title;
    QLabel* m_icon;
    QLabel* m_message;
    QPushButton* m_close;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace sr::ui
