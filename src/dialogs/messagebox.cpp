#include "dialogs/messagebox.h"

#include "dialogs/styles.h"
#include "dialogs/texts.h"
#include "dialogs/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace sr::ui {

namespace {
constexpr int kWidth = 400;
constexpr int kHeight = 150;
// The text's own width: the box less its icon and margins.
constexpr int kTextWidth = kWidth - 90;
} // namespace

CMessageBox::CMessageBox(DialogHost& host, QWidget* parent)
    : CFramelessDialog(QSize(kWidth, kHeight), parent), m_host(host) {
    auto* titleBar = new QLabel(this);
    titleBar->setMinimumHeight(30);
    titleBar->setStyleSheet(kTitleBarStyle);
    m_title = new QLabel(titleBar);
    m_title->setGeometry(0, 5, kWidth, 40);
    m_title->setFont(Calibri(12));
    m_title->setStyleSheet(kTitleTextStyle);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Closes like a right click; on the right, where it does not cover the title.
    m_close = new QPushButton(titleBar);
    m_close->setFlat(true);
    m_close->setGeometry(kWidth - 30, 0, 30, 30);
    m_close->setIcon(QIcon(":/image/close.png"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setToolTip(m_host.Text("MainWnd/Close"));
    m_close->setAccessibleName(m_host.Text("MainWnd/Close"));
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    m_icon = new QLabel(this);
    m_message = new QLabel(this);
    m_message->setMinimumHeight(80);
    m_message->setFixedWidth(kTextWidth);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_message->setFont(Calibri(12));
    // A failure text can be long and name files: it can be selected and copied.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setContextMenuPolicy(Qt::NoContextMenu);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(5, 0, 0, 0);
    body->addWidget(m_icon);
    // Beyond the screen's height the text scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_message);
    body->addWidget(scroll, 1);

    auto* buttonBar = new QLabel(this);
    buttonBar->setMinimumHeight(40);
    buttonBar->setStyleSheet(kButtonBarStyle);
    m_ok = DarkButton(buttonBar, m_host.Text("MainWnd/OK"), {kWidth / 4, 5, 100, 30}, Calibri(12));
    m_cancel = DarkButton(buttonBar, m_host.Text("MainWnd/Cancel"), {kWidth / 4 + 110, 5, 100, 30},
                          Calibri(12));
    MakeDefault(*m_ok);
    SetFirstControl(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &CMessageBox::onOkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &CMessageBox::onCancelClicked);

    StackParts(titleBar, body, buttonBar);
    Fill(Kind::Information, QString());
}

void CMessageBox::Fill(Kind kind, const QString& text) {
    m_kind = kind;
    const bool question = kind == Kind::Question;
    const char* title = "Messages/MSG0403";
    const char* icon = ":/image/information.png";
    if (question) {
        title = "Messages/MSG0404";
        icon = ":/image/question.png";
    } else if (kind == Kind::Error) {
        title = "Messages/MSG0405";
        icon = ":/image/error.png";
    }
    m_title->setText("  " + m_host.Text(title));
    m_icon->setPixmap(QPixmap(icon));
    m_message->setText(text);
    // The box grows downwards for a long text, up to most of the screen.
    // Beyond the 80 points the box has for it, the text needs room, and a little
    // more so that it keeps clear of the title and the buttons.
    const int textHeight = m_message->heightForWidth(kTextWidth);
    const int grown = textHeight > 80 ? kHeight + textHeight - 80 + 16 : kHeight;
    const QRect screen = this->screen()->availableGeometry();
    setFixedSize(kWidth, std::clamp(grown, kHeight, std::max(kHeight, screen.height() - 40)));
    m_close->setVisible(!question);
    m_cancel->setVisible(question);
    m_ok->move(question ? kWidth / 4 : (kWidth - m_ok->width()) / 2, 5);
}

void CMessageBox::SetInformation(const QString& text) {
    Fill(Kind::Information, text);
}

void CMessageBox::SetError(const QString& text) {
    Fill(Kind::Error, text);
}

void CMessageBox::SetQuestion(const QString& text) {
    Fill(Kind::Question, text);
}

QString CMessageBox::Text() const {
    return m_message->text();
}

void CMessageBox::onOkClicked() {
    m_result = 0;
    close();
}

void CMessageBox::onCancelClicked() {
    m_result = 1;
    close();
}

void CMessageBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        close();
        return;
    }
    CFramelessDialog::mousePressEvent(event);
}

} // namespace sr::ui
