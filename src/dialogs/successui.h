// Shown after an item came back: the success text, and a button that opens the
// folder where the item now lies.
#pragma once

#include "dialogs/framelessdialog.h"
#include "dialogs/host.h"

class QLabel;

namespace sr::ui {

class CSuccessUI : public CFramelessDialog {
    Q_OBJECT

  public:
    explicit CSuccessUI(DialogHost& host, QWidget* parent = nullptr);

    void SetContent(const QString& text, const QString& path);
    QString Text() const;
    QString Path() const { return m_path; }
    // The folder Open shows: the path itself when it is a folder, else its parent.
    QString FolderToOpen() const;

  public slots:
    void onCloseClicked();
    void onOpenFolderClicked();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    DialogHost& m_host;
    QString m_path;
    QLabel* m_message;
};

} // namespace sr::ui
