/*
 * Collects a mood, a message and an optional e-mail address, and sends them. The constructor
 * builds the widgets and FormCreate() fills in their texts. Clicks on the two panels set m_mood,
 * which showMood() turns into colours and frames, while limitMemo() trims the memo at every
 * change. BitBtn1Click() checks the input, sends it and closes the form only on success, so that
 * after a failure the text is still there for another try.
 */
#include "ui/feedbackform.h"

#include "text/trim.h"
#include "ui/appicons.h"
#include "ui/clickable.h"
#include "ui/desktop.h"
#include "ui/screenplace.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ornivex::ui {

namespace {

// QPlainTextEdit has no length limit of its own, so limitMemo() enforces this one; the e-mail
// field uses QLineEdit's maximum length.
constexpr int kMemoLimit = 10000;
constexpr int kEmailLimit = 100;

// Sizes are in pixels, not points, so the text does not grow with the screen's DPI inside a window
// of fixed size.
QFont tahomaPixels(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A mood panel: an icon at its left and its text.
ClickPanel* moodPanel(const char* name, const QIcon& icon, QLabel*& image, QLabel*& text, QWidget* parent) {
    auto* panel = new ClickPanel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    // Without this the panel would not paint the Window colour that showMood() puts in its
    // palette.
    panel->setAutoFillBackground(true);
    panel->setCursor(Qt::PointingHandCursor);
    panel->setFont(tahomaPixels(16));
    panel->setFixedHeight(44);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    // Both labels go back to the caller through the reference parameters, but the panel is their
    // parent and deletes them. The text label stays empty until FormCreate().
    image = new QLabel(panel);
    image->setFixedSize(32, 32);
    image->setPixmap(icon.pixmap(32, 32));
    text = new QLabel(panel);
    text->setAlignment(Qt::AlignCenter);
    row->addWidget(image);
    row->addWidget(text, 1);
    return panel;
}

} // namespace

TFeedbackForm::TFeedbackForm(const services::AppIdentity& identity, const services::ServiceSettings& service,
                             Desktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_identity(identity), m_service(service), m_desktop(desktop) {
    setObjectName(QStringLiteral("FeedbackForm"));
    setFixedSize(525, 326);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto* moods = new QHBoxLayout;
    Panel4 = moodPanel("Panel4", CommandIcon(QStringLiteral("face-smile"), QStyle::SP_DialogYesButton),
                       Image1, m_likeText, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Panel5 = moodPanel("Panel5", CommandIcon(QStringLiteral("face-sad"), QStyle::SP_DialogNoButton), Image2,
                       m_dislikeText, this);
    Image2->setObjectName(QStringLiteral("Image2"));
    moods->addWidget(Panel4);
    moods->addWidget(Panel5);
    column->addLayout(moods);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaPixels(16));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(tahomaPixels(13, true));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next field instead of typing a tab into the memo.
    Memo1->setTabChangesFocus(true);
    column->addWidget(Label1);
    column->addWidget(Label2);
    column->addWidget(Memo1, 1);

    auto* bottom = new QHBoxLayout;
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(kEmailLimit);
    Label3->setBuddy(Edit1);
    BitBtn1 = new QPushButton(CommandIcon(QStringLiteral("mail-send"), QStyle::SP_MessageBoxInformation),
                              QString(), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    QFont bold = BitBtn1->font();
    bold.setBold(true);
    BitBtn1->setFont(bold);
    BitBtn1->setDefault(true);
    BitBtn1->setMinimumWidth(110);
    bottom->addWidget(Label3);
    bottom->addWidget(Edit1, 1);
    bottom->addSpacing(24);
    bottom->addWidget(BitBtn1);
    column->addLayout(bottom);

    Panel4->onClick = [this] {
        Image1Click();
    };
    Panel5->onClick = [this] {
        Image2Click();
    };
    connect(BitBtn1, &QPushButton::clicked, this, &TFeedbackForm::BitBtn1Click);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TFeedbackForm::limitMemo);

    // Must come last: it writes to the labels and the button, and showMood() uses both panels.
    FormCreate();
}

void TFeedbackForm::FormCreate() {
    setWindowTitle(tr("%1 feedback").arg(m_identity.ProductName()));
    m_likeText->setText(tr("I like it!"));
    m_dislikeText->setText(tr("I dislike it!"));
    Label1->setText(tr("We would really appreciate your feedback."));
    Label2->setText(tr("What did you like or dislike?"));
    Label3->setText(tr("Include my e-mail:"));
    BitBtn1->setText(tr("Send"));
    showMood();
}

void TFeedbackForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later show events, as after hiding the form, must not move it back from where the user has
    // put it.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    CentreOnScreen(*this);
}

// The chosen panel looks pressed in the highlight colours, the other raised in the button face.
void TFeedbackForm::showMood() {
    // Taken from the application, since a panel's own palette still holds the colours set by the
    // previous call.
    const QPalette colours = QApplication::palette();
    auto look = [&](QFrame* panel, bool chosen) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, colours.color(chosen ? QPalette::Highlight : QPalette::Button));
        palette.setColor(QPalette::WindowText,
                         colours.color(chosen ? QPalette::HighlightedText : QPalette::WindowText));
        panel->setPalette(palette);
        panel->setFrameStyle(QFrame::Panel | (chosen ? QFrame::Sunken : QFrame::Raised));
    };
    look(Panel4, m_mood == services::FeedbackMood::Like);
    look(Panel5, m_mood == services::FeedbackMood::Dislike);
}

// Choosing the same mood again keeps it; a click never clears the choice.
void TFeedbackForm::Image1Click() {
    m_mood = services::FeedbackMood::Like;
    showMood();
}

void TFeedbackForm::Image2Click() {
    m_mood = services::FeedbackMood::Dislike;
    showMood();
}

// The memo takes at most kMemoLimit characters: what goes beyond is cut from what was just typed or pasted.
void TFeedbackForm::limitMemo() {
    // characterCount() includes the document's closing paragraph separator, hence the -1: 10005
    // typed characters count as 10006 and give an excess of 5.
    const qsizetype excess = Memo1->document()->characterCount() - 1 - kMemoLimit;
    if (excess <= 0)
        return;
    QTextCursor cursor = Memo1->textCursor();
    // After typing or pasting, the cursor stands behind the new text, so the cut ends there: with
    // the cursor at 200 and an excess of 5, characters 195 to 200 go. A cursor closer to the start
    // than the excess has too little before it, and the cut is made at the end of the memo.
    const int end = cursor.position() >= excess ? cursor.position() : Memo1->document()->characterCount() - 1;
    cursor.setPosition(end - static_cast<int>(excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // This changes the text and so runs limitMemo() again, which then finds no excess and returns.
    cursor.removeSelectedText();
    Memo1->setTextCursor(cursor);
}

void TFeedbackForm::BitBtn1Click() {
    const QString message = services::FeedbackMessage(m_mood, Memo1->toPlainText());
    // With nothing to send, a beep is the only answer and the form stays open.
    if (message.isEmpty()) {
        m_desktop.beep();
        return;
    }
    const QString email = text::TrimControl(Edit1->text());
    // The address is optional: a field left empty after trimming skips the check and is passed on
    // empty.
    if (!email.isEmpty() && !services::IsValidEmail(email)) {
        m_desktop.message(this, Desktop::Icon::Error, tr("Failure"), tr("Invalid e-mail address!"));
        return;
    }
    const QStringList fields =
        services::FeedbackFields(m_identity.AppCaption, m_identity.AppVersion, message, email);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool sent = services::SendFeedback(m_service, fields);
    // Restored before either box opens; otherwise the wait cursor would stay while the user has to
    // press OK.
    QApplication::restoreOverrideCursor();
    if (sent) {
        m_desktop.message(this, Desktop::Icon::Information, tr("Success"),
                          tr("Your feedback is received.\r\rThank you!"));
        accept();
    } else {
        m_desktop.message(this, Desktop::Icon::Error, tr("Failure"),
                          tr("Something went wrong. Your feedback could not be delivered.\r\r"
                             "Please try again later."));
    }
}

} // namespace ornivex::ui
