#include "ui/formurlgrabber.h"

#include "grabber/urltext.h"
#include "ui/appform.h"
#include "ui/desktop.h"
#include "ui/screenplace.h"
#include "ui/standarderror.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#ifndef ORNIVEX_MAKER_WEB_SITE
#define ORNIVEX_MAKER_WEB_SITE "https://www.kestral.example"
#endif

namespace ornivex::app {

namespace {

const QString kStart = QStringLiteral("START");
const QString kStop = QStringLiteral("STOP");
const QString kStopping = QStringLiteral("Stopping...");

// Every change that a probe or a crawl makes reaches the UI thread here: posted to the session, which
// outlives every thread it started, and run there in the order posted. The thread never waits for it.
template <typename Change> void PostToUi(GrabberSession* session, Change&& change) {
    QMetaObject::invokeMethod(session, std::forward<Change>(change), Qt::QueuedConnection);
}

} // namespace

GrabberSession::GrabberSession(TAppForm& form) : QObject(&form), m_form(form) {
    setObjectName(QStringLiteral("GrabberSession"));
}

GrabberSession::~GrabberSession() {
    // Changes the threads post meanwhile are dropped with this object's pending events.
    threads.stopAll();
}

GrabberSession& GrabberSession::Of(TAppForm& form) {
    if (auto* session = form.findChild<GrabberSession*>(QString(), Qt::FindDirectChildrenOnly))
        return *session;
    return *new GrabberSession(form);
}

// The window's side of one crawl. The collector calls it on its thread; each call is posted to the UI
// thread, where the window is reached only through a guarded pointer, so a closed window is left alone.
// The count of links appended lives here, so that it can still be shown when the window is gone.
class WindowCrawlHost final : public grabber::CollectorHost,
                              public std::enable_shared_from_this<WindowCrawlHost> {
public:
    WindowCrawlHost(GrabberSession& session, TFormURLGrabber* window, grabber::StopFlag stop)
        : m_session(&session), m_window(window), m_stop(std::move(stop)) {}

    void loading(const QString& startUrl) override {
        PostToUi(m_session, [self = shared_from_this(), startUrl] {
            if (self->m_window)
                self->m_window->setStatusText(QStringLiteral("Loading: ") + startUrl);
        });
    }
    void redirected(const QString& newAddress) override {
        PostToUi(m_session, [self = shared_from_this(), newAddress] {
            if (self->m_window)
                self->m_window->GrabberRedirect(newAddress);
        });
    }
    void judge(QStringList links, std::shared_ptr<void> slot) override {
        PostToUi(m_session, [self = shared_from_this(), links = std::move(links), slot = std::move(slot)] {
            // After STOP the remaining links are skipped.
            if (self->m_window && !*self->m_stop)
                self->AddedCount += self->m_window->ProcessLinks(links);
        });
    }
    void finished(const grabber::CrawlOutcome& outcome) override {
        PostToUi(m_session, [self = shared_from_this(), outcome] {
            self->m_session->form().ShowStatusText(QString::number(self->AddedCount) +
                                                   QStringLiteral(" new links added"));
            if (self->m_window)
                self->m_window->crawlEnded(outcome);
        });
    }

private:
    GrabberSession* m_session;
    QPointer<TFormURLGrabber> m_window;
    grabber::StopFlag m_stop;
    qint64 AddedCount = 0; // UI thread only
};

TFormURLGrabber* TFormURLGrabber::Open(TAppForm& form) {
    auto* window = new TFormURLGrabber(GrabberSession::Of(form), &form);
    window->show();
    return window;
}

TFormURLGrabber::TFormURLGrabber(GrabberSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_session(session) {
    setObjectName(QStringLiteral("FormURLGrabber"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("URL Grabber"));
    buildLayout();

    auto guarded = [this](void (TFormURLGrabber::*handler)()) {
        return [this, handler] {
            RunGuarded(m_session.form().desktop(), this, [&] { (this->*handler)(); });
        };
    };
    connect(Button1, &QPushButton::clicked, this, guarded(&TFormURLGrabber::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TFormURLGrabber::Button2Click));
}

TFormURLGrabber::~TFormURLGrabber() {
    if (m_stop)
        *m_stop = true;
}

void TFormURLGrabber::buildLayout() {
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
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(100, 27);
        return b;
    };

    Label2 = label("Label2", QStringLiteral("URL:"));
    Edit1 = edit("Edit1", QStringLiteral(ORNIVEX_MAKER_WEB_SITE "/"));
    Label1 = label("Label1", QStringLiteral("Contains:"));
    Edit2 = edit("Edit2", QString());
    Label3 = label("Label3", QString());
    RadioButton3 = radio("RadioButton3", QStringLiteral("All Domain Names"));
    RadioButton1 = radio("RadioButton1", QStringLiteral("Domain Name"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("Subdomain Name Only"));
    RadioButton3->setChecked(true);
    Button1 = button("Button1", kStart);
    Button2 = button("Button2", QStringLiteral("Close"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_statusText = new QLabel(StatusBar1);
    m_statusText->setObjectName(QStringLiteral("StatusPanel"));
    m_statusText->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(m_statusText, 1);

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
    m_firstShow = false;
    CentreOnScreen(*this);
    Button1->setFocus();
}

// Enter anywhere presses START, unless a button has the focus: that button takes it, as in a dialog.
void TFormURLGrabber::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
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

grabber::GrabScope TFormURLGrabber::scope() const {
    if (RadioButton1->isChecked())
        return grabber::GrabScope::DomainName;
    if (RadioButton2->isChecked())
        return grabber::GrabScope::SubdomainNameOnly;
    return grabber::GrabScope::AllDomainNames;
}

void TFormURLGrabber::setState(State state) {
    m_state = state;
    Button1->setText(state == State::Idle ? kStart : state == State::Crawling ? kStop : kStopping);
    Button1->setEnabled(state != State::Stopping);
}

void TFormURLGrabber::setStatusText(const QString& text) {
    m_statusText->setText(text);
}

void TFormURLGrabber::Button1Click() {
    if (m_state == State::Stopping)
        return;
    if (m_state == State::Crawling) {
        // The probe's or the crawl's fetch ends at its next progress step; links not yet judged are skipped.
        *m_stop = true;
        setState(State::Stopping);
        return;
    }
    if (Edit1->text().trimmed().isEmpty()) {
        m_session.form().desktop().message(this, Desktop::Icon::Warning, QStringLiteral("Warning"),
                                           QStringLiteral("Please enter URL!"));
        Edit1->setFocus();
        return;
    }
    setState(State::Crawling);

    // The completion is written back as it is made: the ".com" first, then the "http://".
    const QString typed = Edit1->text();
    if (!typed.contains(u'.'))
        Edit1->setText(typed + QStringLiteral(".com"));
    if (const QString completed = grabber::NormalizeStartUrl(typed); completed != Edit1->text())
        Edit1->setText(completed);

    // The probe: a fetch of the address only to learn where its redirects end, each new address written
    // into the field. It runs in the background, so that every window stays responsive; the crawl starts
    // when it has ended.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    RedirectIntoField = true;
    LastRedirect.clear();
    grabber::PageRequest probe;
    probe.url = Edit1->text();
    probe.userAgent = m_session.userAgent; // as the previous START left it
    probe.network = m_session.form().networkSettings();
    GrabberSession* session = &m_session;
    m_session.threads.start(m_stop, [probe, stop = m_stop, session, window = QPointer(this)] {
        grabber::FetchPageText(probe, *stop, [&](const QString& newAddress) {
            PostToUi(session, [window, newAddress] {
                if (window)
                    window->GrabberRedirect(newAddress);
            });
        });
        PostToUi(session, [window] {
            if (window)
                window->probeEnded();
        });
    });
}

void TFormURLGrabber::probeEnded() {
    if (!LastRedirect.isEmpty() && LastRedirect != Edit1->text())
        Edit1->setText(LastRedirect);
    RedirectIntoField = false;
    m_session.userAgent = m_session.form().userAgentText();

    grabber::PageRequest request;
    request.url = Edit1->text(); // the address the probe ended on
    request.userAgent = m_session.userAgent;
    request.network = m_session.form().networkSettings();
    auto host = std::make_shared<WindowCrawlHost>(m_session, this, m_stop);
    m_session.threads.start(
        m_stop, [request, stop = m_stop, host] { grabber::TCollector(request, stop, host).Execute(); });
}

void TFormURLGrabber::GrabberRedirect(const QString& newAddress) {
    LastRedirect = newAddress;
    if (RedirectIntoField)
        Edit1->setText(newAddress);
}

int TFormURLGrabber::ProcessLinks(const QStringList& links) {
    const QString scopeReference = Edit1->text();
    const grabber::GrabScope chosen = scope();
    QStringList inScope;
    for (const QString& link : links)
        if (grabber::InScope(link, scopeReference, chosen))
            inScope.append(link);
    return Ekle(inScope);
}

int TFormURLGrabber::Ekle(const QStringList& links) {
    const QString filter = Edit2->text();
    QStringList passed;
    for (const QString& link : links)
        if (grabber::PassesFilter(link, filter))
            passed.append(link);
    return m_session.form().AppendGrabbedUrls(passed);
}

void TFormURLGrabber::crawlEnded(const grabber::CrawlOutcome& outcome) {
    setState(State::Idle);
    setStatusText(outcome.pageCut
                      ? QStringLiteral("The page is larger than 64 MiB: only its first 64 MiB were scanned")
                      : QString());
    m_session.form().desktop().beep();
}

void TFormURLGrabber::Button2Click() {
    close();
}

} // namespace ornivex::app
