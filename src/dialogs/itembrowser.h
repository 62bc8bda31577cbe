// Chooses the item to lock (a file or a folder) or the folder to disguise; a
// path can also be typed.
#pragma once

#include <QFileDialog>

namespace sr::ui {

class CItemBrowser : public QFileDialog {
    Q_OBJECT

  public:
    explicit CItemBrowser(bool foldersOnly);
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
