#include "dialogs/framelessdialog.h"

namespace sr::ui {

CFramelessDialog::CFramelessDialog(QSize size, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString());
    setFixedSize(size);
    MakeFrameless(*this, Qt::Dialog);
}

void CFramelessDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Activate(*this);
    if (m_firstControl)
        m_firstControl->setFocus(Qt::ActiveWindowFocusReason);
}

void CFramelessDialog::mousePressEvent(QMouseEvent* event) {
    m_drag.Press(*this, event);
}

void CFramelessDialog::mouseMoveEvent(QMouseEvent* event) {
    m_drag.Move(*this, event);
}

} // namespace sr::ui
