#include "dialogs/host.h"

#include "dialogs/frameless.h"
#include "support/language.h"

#include <QApplication>
#include <QPointer>

namespace sr::ui {

QString DialogHost::Text(std::string_view key) const {
    return QString::fromStdString(ExpandLineBreaks(m_language.GetString(key)));
}

void DialogHost::Run(QDialog& dialog) {
    const QPointer<QWidget> before = QApplication::activeWindow();
    dialog.exec();
    if (before && before->isVisible())
        Activate(*before);
}

} // namespace sr::ui
