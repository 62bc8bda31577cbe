/*
 * Builds the shared base of the program's dialogs. It fixes the size and frameless flags, stacks
 * the title, body and button parts without margins, focuses the chosen first control once shown,
 * and forwards mouse presses and moves to the drag helper.
 */
#include "dialogs/framelessdialog.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace sr::ui {

CFramelessDialog::CFramelessDialog(QSize size, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString());
    setFixedSize(size);
    MakeFrameless(*this, Qt::Dialog);
}

void CFramelessDialog::MakeDefault(QPushButton& ok) {
    ok.setObjectName("okButton");
    ok.setDefault(true);
}

void CFramelessDialog::StackParts(QWidget* titleBar, QLayout* body, QWidget* buttonBar) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    // The stretch factor of 1 gives any extra height to the body, not to the bars.
    layout->addLayout(body, 1);
    layout->addWidget(buttonBar);
}

void CFramelessDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Activation comes first, so the focus lands in a window that is already active.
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
