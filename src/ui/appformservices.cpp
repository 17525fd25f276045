// The main window's part of the maker services: the update check's timer and menu item, the update
// notice, and the feedback and about windows.

#include "services/checker.h"
#include "ui/aboutbox.h"
#include "ui/appform.h"
#include "ui/desktop.h"
#include "ui/feedbackform.h"
#include "ui/newver.h"
#include "ui/standarderror.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

namespace ornivex::ui {

namespace {

// Where the update check's "IMPORTANT" box is handed to the UI thread. It lives as long as the process,
// so a check still waiting to show its box after the window has gone posts to something that exists.
QObject* importantRelay() {
    static QObject* const relay = new QObject;
    return relay;
}

} // namespace

void TAppForm::connectMakerServices(const AppFormEnvironment& environment) {
    m_makerServices = environment.makerServices;
    m_makerSecondMs = environment.makerSecondMs > 0 ? environment.makerSecondMs : 1000;
    TimerChecker->setInterval(m_makerSecondMs);
    auto on = [this](auto* sender, auto signal, void (TAppForm::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { RunGuarded(*m_desktop, this, [this, handler] { (this->*handler)(); }); });
    };
    on(TimerChecker, &QTimer::timeout, &TAppForm::TimerCheckerTimer);
    on(UpdateNotifications1, &QAction::triggered, &TAppForm::UpdateNotifications1Click);
    on(SendFeedback1, &QAction::triggered, &TAppForm::SendFeedback1Click);
    on(About1, &QAction::triggered, &TAppForm::About1Click);
}

bool TAppForm::updateCheckRunning() const {
    return m_checker && !m_checker->CheckFinished();
}

// The first tick starts the check, the later ones wait for its end and then show what it found.
void TAppForm::TimerCheckerTimer() {
    if (!m_checkStarted) {
        m_checkStarted = true;
        services::CheckSetup setup;
        setup.companyName = m_identity.CompanyName();
        setup.productName = m_identity.ProductName();
        setup.appCaption = m_identity.AppCaption;
        setup.appVersion = m_identity.AppVersion;
        setup.service = m_makerServices;
        setup.service.proxy = m_session->proxy();
        setup.locale = QLocale::system();
        // The check waits on its thread until the box is closed; a window already gone shows nothing.
        setup.showImportant = [relay = importantRelay(),
                               form = QPointer<TAppForm>(this)](const QString& text) {
            QMetaObject::invokeMethod(
                relay,
                [form, text] {
                    if (form)
                        form->desktop().message(form, Desktop::Icon::Warning, TAppForm::tr("IMPORTANT"),
                                                text);
                },
                Qt::BlockingQueuedConnection);
        };
        m_checker = services::TChecker::Start(std::move(setup));
        return;
    }
    if (!m_checker || !m_checker->CheckFinished())
        return;
    TimerChecker->stop();
    UpdateNotifications1->setEnabled(true);
    if (m_checker->ShowUpdate() == 0)
        UpdateNotifications1->setChecked(false);
    if (m_checker->NoticeDue())
        new TNewVer(m_identity.ProductName(), m_checker->AnnouncedVersion(), m_checker->AnnouncedUrl(),
                    *m_desktop, this, NewVerTiming::WithSecond(m_makerSecondMs));
}

void TAppForm::UpdateNotifications1Click() {
    // The item has already flipped its own check mark.
    if (m_checker)
        m_checker->SetShowUpdate(UpdateNotifications1->isChecked());
}

void TAppForm::SendFeedback1Click() {
    services::ServiceSettings service = m_makerServices;
    service.proxy = m_session->proxy();
    TFeedbackForm form(m_identity, service, *m_desktop, this);
    m_desktop->execModal(form);
}

void TAppForm::About1Click() {
    TAboutBox box(m_identity, m_executablePath, *m_desktop, this);
    m_desktop->execModal(box);
}

} // namespace ornivex::ui
