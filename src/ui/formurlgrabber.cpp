/*
 * Runs one grabber window over a series of crawls. Open() creates the window and notes the newest
 * visible one, which the first show uses for placement. Each START makes a new GrabJob, whose
 * signals drive the button's caption, the URL field and the status line. What Button1 does is
 * decided by the job's state, not by its caption. The job is held through a QPointer, so one that
 * has been deleted reads as idle.
 */
#include "ui/formurlgrabber.h"

#include "grabber/grabberjobs.h"
#include "ui/appform.h"
#include "ui/buttonwidth.h"
#include "ui/desktop.h"
#include "ui/screenplace.h"
#include "ui/standarderror.h"
#include "ui/statuspanel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ornivex::ui {

namespace {

// Button1's captions, translated where shown.
const char* const kStart = QT_TRANSLATE_NOOP("ornivex::ui::TFormURLGrabber", "START");
const char* const kStop = QT_TRANSLATE_NOOP("ornivex::ui::TFormURLGrabber", "STOP");
const char* const kStopping = QT_TRANSLATE_NOOP("ornivex::ui::TFormURLGrabber", "Stopping...");

} // namespace

TFormURLGrabber* TFormURLGrabber::Open(TAppForm& form) {
    // The newest window still open, which the new one steps away from.
    TFormURLGrabber* previous = nullptr;
    // Children are listed in the order they were added, so the last visible match is the newest.
    // Hidden windows are passed over, such as one that has closed and still waits for its
    // deletion.
    for (TFormURLGrabber* open : form.findChildren<TFormURLGrabber*>(QString(), Qt::FindDirectChildrenOnly))
        if (open->isVisible())
            previous = open;
    auto* window = new TFormURLGrabber(form.session().grabs(), form.desktop(), form.makerWebSite(), &form);
    // This has to come before show(): showEvent() reads m_previous on the first show and then
    // clears it.
    window->m_previous = previous;
    window->show();
    return window;
}

TFormURLGrabber::TFormURLGrabber(grabber::GrabberJobs& jobs, Desktop& desktop, const QString& makerWebSite,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_jobs(jobs), m_desktop(desktop) {
    setObjectName(QStringLiteral("FormURLGrabber"));
    // Closing deletes the window through deleteLater(), so a handler that called close() still
    // returns to a live object.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("URL Grabber"));
    buildLayout(makerWebSite + u'/');

    // Makes a slot that runs a member function under RunGuarded. The slot holds its own copy of
    // handler because it outlives this constructor.
    auto guarded = [this](void (TFormURLGrabber::*handler)()) {
        return [this, handler] {
            RunGuarded(m_desktop, this, [&] { (this->*handler)(); });
        };
    };
    connect(Button1, &QPushButton::clicked, this, guarded(&TFormURLGrabber::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TFormURLGrabber::Button2Click));
}

TFormURLGrabber::~TFormURLGrabber() {
    // The job's callback captures this to read the fields, so a job that is still there is told
    // before the window goes. The pointer is null, and nothing is called, when START was never
    // used or the job has already been deleted.
    if (m_job)
        m_job->abandon();
}

void TFormURLGrabber::buildLayout(const QString& startAddress) {
    QFont small(QStringLiteral("Tahoma"), 8);
    setFont(small);
    QFont editFont(QStringLiteral("Tahoma"));
    editFont.setPixelSize(13);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this, &editFont](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(editFont);
        return e;
    };
    auto radio = [this](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    // 100 x 27 pixels, wider when one of the captions the button shows needs it (a longer translation):
    // the same width for each, so that the button does not jump as its caption changes.
    auto button = [this](const char* name, const QStringList& captions) {
        auto* b = new QPushButton(captions.constFirst(), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(ButtonWidth(*b, 100, captions), 27);
        return b;
    };

    Label2 = label("Label2", tr("&URL:"));
    Edit1 = edit("Edit1", startAddress);
    Label1 = label("Label1", tr("&Contains:"));
    Edit2 = edit("Edit2", QString());
    Label3 = label("Label3", QString());
    RadioButton3 = radio("RadioButton3", tr("&All Domain Names"));
    RadioButton1 = radio("RadioButton1", tr("&Domain Name"));
    RadioButton2 = radio("RadioButton2", tr("&Subdomain Name Only"));
    // The three radio buttons have the same parent and so exclude each other without a button
    // group. With one checked from the start, exactly one stays checked.
    RadioButton3->setChecked(true);
    Button1 = button("Button1", {tr(kStart), tr(kStop), tr(kStopping)});
    Button2 = button("Button2", {tr("C&lose")});
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_statusText = new StatusPanel(StatusBar1);
    StatusBar1->addWidget(m_statusText, 1);
    // Alt+U and Alt+C go to the fields; screen readers name them as the labels do, and the status bar.
    // The status panel keeps no fixed name: a reader reads its text and hears each new one.
    Label2->setBuddy(Edit1);
    Label1->setBuddy(Edit2);
    Edit1->setAccessibleName(tr("URL"));
    Edit2->setAccessibleName(tr("Contains"));
    StatusBar1->setAccessibleName(tr("Status"));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 8, 8, 4);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit2, 1, 1, 1, 3);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(RadioButton3, 2, 1);
    grid->addWidget(RadioButton1, 2, 2);
    grid->addWidget(RadioButton2, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 3, 0, 1, 4);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(grid);
    column->addStretch();
    column->addWidget(StatusBar1);

    // Client area 484 x 177 at 96 dpi, no resizing; larger only when the fonts need it.
    setFixedSize(QSize(484, 177).expandedTo(sizeHint()));
}

void TFormURLGrabber::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    // Placement happens once. A window that was moved, hidden and shown again keeps its position.
    m_firstShow = false;
    // Down and right of the window opened before it, so that it is not hidden behind it.
    if (m_previous && m_previous->isVisible())
        CascadeAfter(*this, *m_previous);
    else
        CentreOnScreen(*this);
    m_previous = nullptr;
    Button1->setFocus();
}

// Enter anywhere presses START, unless a button has the focus: that button takes it, as in a dialog.
void TFormURLGrabber::keyPressEvent(QKeyEvent* event) {
    // Both Enter keys count. The keypad one carries KeypadModifier, which is masked out before the
    // test, so it passes with no other modifier held, while Ctrl+Enter goes on to QWidget.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The focus may be nowhere or in another window, hence the ancestor test. click() does
        // nothing on a disabled button, so Enter has no effect on Button1 while a crawl is
        // stopping.
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused && isAncestorOf(focused))
            focused->click();
        else
            Button1->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Passes both texts as typed, not trimmed. RadioButton3 needs no branch: it leaves the scope at
// the value GrabFields starts with.
grabber::GrabFields TFormURLGrabber::fields() const {
    grabber::GrabFields fields;
    fields.url = Edit1->text();
    fields.contains = Edit2->text();
    if (RadioButton1->isChecked())
        fields.scope = grabber::GrabScope::DomainName;
    else if (RadioButton2->isChecked())
        fields.scope = grabber::GrabScope::SubdomainNameOnly;
    return fields;
}

void TFormURLGrabber::showState(grabber::GrabJob::State state) {
    using State = grabber::GrabJob::State;
    // Running gives "STOP", Stopping gives "Stopping..." on a disabled button, and any other state
    // gives "START".
    Button1->setText(tr(state == State::Running ? kStop : state == State::Stopping ? kStopping : kStart));
    Button1->setEnabled(state != State::Stopping);
}

void TFormURLGrabber::setStatusText(const QString& text) {
    m_statusText->showStatus(text);
}

void TFormURLGrabber::Button1Click() {
    using State = grabber::GrabJob::State;
    // No job yet, or one already deleted, counts as Idle and leads to a new START.
    const State state = m_job ? m_job->state() : State::Idle;
    if (state == State::Stopping)
        return;
    if (state == State::Running) {
        m_job->stop();
        return;
    }
    // Trimming serves only this test: a field of blanks is refused, but the text itself is left
    // alone.
    if (Edit1->text().trimmed().isEmpty()) {
        m_desktop.message(this, Desktop::Icon::Warning, tr("Warning"), tr("Please enter URL!"));
        Edit1->setFocus();
        return;
    }
    // The job gets a function, not values, so it reads the fields when it calls that function.
    // This point is reached only when the previous job is neither running nor stopping, so no
    // active crawl loses its pointer.
    m_job = new grabber::GrabJob(m_jobs, [this] { return fields(); });
    // The connections are made before start(), so a signal emitted during that call already
    // reaches the window.
    connect(m_job, &grabber::GrabJob::stateChanged, this, &TFormURLGrabber::showState);
    connect(m_job, &grabber::GrabJob::urlFieldSet, Edit1, &QLineEdit::setText);
    connect(m_job, &grabber::GrabJob::loading, this,
            [this](const QString& startUrl) { setStatusText(tr("Loading: %1").arg(startUrl)); });
    connect(m_job, &grabber::GrabJob::finished, this, &TFormURLGrabber::crawlEnded);
    m_job->start();
}

void TFormURLGrabber::crawlEnded(const grabber::CrawlOutcome& outcome) {
    // The empty text matters too: it clears the "Loading" message after a page that was scanned
    // whole.
    setStatusText(outcome.pageCut ? tr("The page is larger than 64 MiB: only its first 64 MiB were scanned")
                                  : QString());
    m_desktop.beep();
}

void TFormURLGrabber::Button2Click() {
    close();
}

} // namespace ornivex::ui
