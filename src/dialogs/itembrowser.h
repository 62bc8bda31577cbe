// Chooses the item to lock (a file or a folder), the item to unlock (its marker
// first) or the folder to disguise; a path can also be typed.
#pragma once

#include <QFileDialog>

namespace sr::ui {

class CItemBrowser : public QFileDialog {
    Q_OBJECT

  public:
    // Opens at `folder` with `title`; `filters` (name filters such as
    // "Markers (*.kvlt)"), when given, choose what it lists.
    CItemBrowser(bool foldersOnly, const QString& title, const QString& folder,
                 const QStringList& filters = {});
    // The chosen path once the browser was accepted.
    QString Chosen() const;

  public slots:
    // An existing file or folder is taken as it is, where the stock dialog would
    // open a folder instead of choosing it.
    void accept() override;

  private:
    bool m_foldersOnly;
};

} // namespace sr::ui
