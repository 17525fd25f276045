#pragma once

#include "grabber/collector.h"
#include "grabber/crawlthreads.h"
#include "grabber/processlink.h"

#include <QObject>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace ornivex::app {

class TAppForm;

// What the grabber windows of one main window share: the grabber user agent (one text for the whole
// program, empty until the first START) and the threads of their probes and crawls. It is a child of the
// main window; its end stops every crawl and waits for it, so that no crawl outlives the windows and the
// list it hands its links to. Its hand-overs to the UI thread are posted to it.
class GrabberSession final : public QObject {
    Q_OBJECT

public:
    explicit GrabberSession(TAppForm& form);
    ~GrabberSession() override;

    // The main window's session, made at its first use.
    static GrabberSession& Of(TAppForm& form);

    TAppForm& form() const { return m_form; }
    QString userAgent;
    grabber::CrawlThreads threads;

private:
    TAppForm& m_form;
};

// The URL grabber window: fetches one page given by address, and appends the links on it that pass the
// window's scope and "Contains:" tests to the main window's URL list. Modeless; any number may be open
// and crawl at once. It is destroyed when it closes; a crawl still running then is stopped and touches
// it no more.
class TFormURLGrabber final : public QWidget {
    Q_OBJECT

public:
    // Creates a new window for the main window and shows it.
    static TFormURLGrabber* Open(TAppForm& form);

    TFormURLGrabber(GrabberSession& session, QWidget* parent);
    ~TFormURLGrabber() override;

    // START, STOP, or nothing while stopping.
    void Button1Click();
    void Button2Click();
    // A redirect of a fetch of this window, on the UI thread.
    void GrabberRedirect(const QString& newAddress);

    grabber::GrabScope scope() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class State { Idle, Crawling, Stopping };
    friend class WindowCrawlHost;

    void buildLayout();
    void setState(State state);
    void setStatusText(const QString& text);
    // Steps after the probe: the final address into the field, the user agent, the collector.
    void probeEnded();
    // The judging of a batch of resolved links, on the UI thread, with the fields as they stand now: the
    // scope test, then Ekle. Returns how many were appended.
    int ProcessLinks(const QStringList& links);
    // The "Contains:" test, then the duplicate test and the append in the main window.
    int Ekle(const QStringList& links);
    void crawlEnded(const grabber::CrawlOutcome& outcome);

    GrabberSession& m_session;
    State m_state = State::Idle;
    bool m_firstShow = true;
    grabber::StopFlag m_stop; // of the current START; shared with its probe and collector
    bool RedirectIntoField = false;
    QString LastRedirect;

    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label1;
    QLineEdit* Edit2;
    QLabel* Label3;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* Button1;
    QPushButton* Button2;
    QStatusBar* StatusBar1;
    QLabel* m_statusText;
};

} // namespace ornivex::app
