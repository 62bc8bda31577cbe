#include "dialogs/itembrowser.h"

#include <QDir>
#include <QFileInfo>

namespace sr::ui {

CItemBrowser::CItemBrowser(bool foldersOnly) : m_foldersOnly(foldersOnly) {
    setWindowTitle("Please select from the following file or folder:");
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    if (foldersOnly) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
    } else {
        setFileMode(QFileDialog::AnyFile);
    }
}

// Qt's dialog answers with forward slashes on every system; the program shows and
// records paths with the system's own separators.
QString CItemBrowser::Chosen() const {
    const QStringList files = selectedFiles();
    return result() == QDialog::Accepted && !files.isEmpty()
               ? QDir::toNativeSeparators(files.first())
               : QString();
}

void CItemBrowser::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo chosen(files.first());
        if (chosen.exists() && (!m_foldersOnly || chosen.isDir())) {
            done(QDialog::Accepted);
            return;
        }
    }
    QFileDialog::accept();
}

} // namespace sr::ui
