#include "dialogs/itembrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>

namespace sr::ui {

CItemBrowser::CItemBrowser(bool foldersOnly, const QString& title, const QString& folder,
                           const QStringList& filters)
    : m_foldersOnly(foldersOnly) {
    setWindowTitle(title);
    setOption(QFileDialog::DontUseNativeDialog);
    setDirectory(folder);
    if (!filters.isEmpty())
        setNameFilters(filters);
    // Wide enough that names, sizes, types and dates show whole, and the places
    // on the left ("My Computer" in a long language) too.
    resize(900, 520);
    if (auto* places = findChild<QSplitter*>("splitter"))
        places->setSizes({150, 750});
    if (auto* list = findChild<QTreeView*>("treeView")) {
        list->header()->resizeSection(0, 320);
        list->header()->resizeSection(1, 90);
        list->header()->resizeSection(2, 140);
        list->header()->resizeSection(3, 170);
    }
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
