#pragma once

#include "app/runhandover.h"
#include "app/scheduler.h"
#include "app/sessionoptions.h"
#include "app/settingsstore.h"
#include "app/urllistmodel.h"
#include "grabber/grabberjobs.h"
#include "grabber/linksink.h"

#include <QObject>
#include <exception>
#include <functional>
#include <optional>

namespace ornivex::app {

struct ResetActions;
class SecretStore;

// The program's state for its whole life, without a window: the options, the URL list, the schedule, the
// runs and the grabs. Windows bind their controls to it and show what it holds; they keep no copy of
// their own.
class Session final : public QObject, private grabber::LinkSink {
    Q_OBJECT

public:
    // scheduleSecondMs: one second of the schedule's interval (tests shorten it).
    Session(const engine::NetworkSettings& network, int scheduleSecondMs = 1000, QObject* parent = nullptr);

    SessionOptions& options() { return m_options; }
    const SessionOptions& options() const { return m_options; }
    UrlListModel& list() { return m_list; }
    Scheduler& scheduler() { return m_scheduler; }
    const Scheduler& scheduler() const { return m_scheduler; }
    RunHandOver& run() { return m_run; }
    const RunHandOver& run() const { return m_run; }
    // What the grabber windows share: their jobs, threads and user agent.
    grabber::GrabberJobs& grabs() { return m_grabs; }

    // Where grabbed links go: the editor's end (the window sets it; without one nothing is taken). Their
    // duplicate test is the list model's.
    void setLinkTarget(std::function<int(const QStringList& values)> append) {
        m_linkTarget = std::move(append);
    }

    // Start-up: settings.ini in dataFolder, whose options are loaded at once (a write that fails goes to
    // failed, and loading goes on); list.txt beside it is the editor's to restore.
    void open(const QString& dataFolder, const std::function<void(std::exception_ptr)>& failed);
    // Empty before open().
    const QString& dataFolder() const { return m_dataFolder; }
    QString listPath() const { return m_dataFolder + QStringLiteral("list.txt"); }

    // The proxy of every fetch, as the options choose it, with the password given in this session.
    engine::ProxySettings proxy() const;
    // Whether the proxy wants a password that this session does not have yet.
    bool proxyPasswordMissing() const;
    // The password of the proxy's user for the rest of the session (never written to settings.ini); it
    // is given to that proxy and user only.
    void setProxyPassword(const QString& password);
    // Takes the proxy's password from the secret store when the session has none; false when it is
    // still missing.
    bool findProxyPassword(SecretStore& store);
    // The extra request headers: kept in headers.txt beside settings.ini (owner-only), read at open().
    // Throws FileError when the file cannot be written; the headers then stay as they were.
    void setHeaders(const engine::HeaderRules& rules);

    // Whether the save folder takes a file now.
    bool saveFolderWritable() const;

    // "Reset to Defaults..." once confirmed: list.txt is written no more, both files go and the program
    // starts again.
    void resetToDefaults(const QString& executablePath, const ResetActions& actions);

signals:
    // The schedule says a run is due and none is going on: the window starts one as its start button would.
    void scheduledRunDue();
    // A text for the main status bar (a grab's count).
    void statusText(const QString& text);

private:
    // grabber::LinkSink, for the grabs.
    int append(const QStringList& values) override { return m_linkTarget ? m_linkTarget(values) : 0; }
    void showStatus(const QString& text) override { emit statusText(text); }
    QString userAgent() const override { return m_options.text(Option::UserAgent); }
    engine::NetworkSettings network() const override;
    std::shared_ptr<const engine::SiteLogins> logins() const override;

    SessionOptions m_options;
    UrlListModel m_list;
    Scheduler m_scheduler;
    RunHandOver m_run;
    QString m_dataFolder;
    QString m_proxyPassword;
    QString m_proxyPasswordKey; // the proxy and user it belongs to (ProxySecretKey)
    std::optional<SettingsStore> m_settings;
    std::function<int(const QStringList&)> m_linkTarget;
    // Last, so it ends first: it stops its probes and crawls and waits for them.
    grabber::GrabberJobs m_grabs{*this};
};

} // namespace ornivex::app
