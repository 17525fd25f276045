/*
 * Ties the options, the URL list, the schedule and the runs together. The constructor connects
 * them: a due schedule asks for a run unless one is going on, a finished run re-arms the schedule,
 * and a changed proxy option reaches the runs. open() then sets the data folder, from which the
 * paths of the settings, the headers and the record are built, so it has to come before
 * setHeaders(). The proxy is put together anew on each call, from the options and a password held
 * in memory.
 */
#include "app/session.h"

#include "app/atomicfile.h"
#include "app/datafolder.h"
#include "app/desktopfolder.h"
#include "app/fileerror.h"
#include "app/headersfile.h"
#include "app/proxychoice.h"
#include "app/resettodefaults.h"
#include "app/secretstore.h"
#include "engine/downloader.h"
#include "engine/sitelogins.h"

#include <QCoreApplication>

namespace ornivex::app {

Session::Session(const engine::NetworkSettings& network, int scheduleSecondMs, QObject* parent)
    : QObject(parent), m_options(StartOptions(), this), m_list(this), m_scheduler(scheduleSecondMs, this),
      m_run(m_options.shared(), m_list.lines(), network, this) {
    setObjectName(QStringLiteral("Session"));
    connect(&m_scheduler, &Scheduler::due, this, [this] {
        if (m_run.going())
            return;
        // After a timeout the repeating timer would otherwise count on during the run, and
        // runEnded() starts only a timer that stands still.
        m_scheduler.hold();
        emit scheduledRunDue();
    });
    // The next scheduled run is counted from the end of this one.
    connect(&m_run, &RunHandOver::finished, &m_scheduler, &Scheduler::runEnded);
    connect(&m_options, &SessionOptions::changed, this, [this](Option id) {
        if (IsProxyOption(id))
            m_run.setProxy(proxy());
    });
}

// The password is added only while the options still name the proxy and user it was given for. If
// the user switches from proxy A to B, the keys differ and B gets no password; back at A they
// match again and the password is used without asking.
engine::ProxySettings Session::proxy() const {
    const engine::ProxySettings withoutPassword = ProxyOf(m_options.values());
    return ProxySecretKey(withoutPassword) == m_proxyPasswordKey
               ? ProxyOf(m_options.values(), m_proxyPassword)
               : withoutPassword;
}

bool Session::proxyPasswordMissing() const {
    const engine::ProxySettings p = proxy();
    return p.needsPassword() && p.password.isEmpty();
}

void Session::setProxyPassword(const QString& password) {
    m_proxyPassword = password;
    // Taken from the options without a password, just as proxy() builds the key it compares with.
    m_proxyPasswordKey = ProxySecretKey(ProxyOf(m_options.values()));
    // No option changed, so the changed signal will not bring the password to the runs.
    m_run.setProxy(proxy());
}

bool Session::findProxyPassword(SecretStore& store) {
    if (!proxyPasswordMissing())
        return true;
    // An empty password in the store counts as none: it is not set, and the answer stays false.
    if (const std::optional<QString> found = store.lookup(ProxySecretKey(proxy()));
        found && !found->isEmpty())
        setProxyPassword(*found);
    return !proxyPasswordMissing();
}

// A grab may start while a run goes on: it takes the proxy as it is now.
engine::NetworkSettings Session::network() const {
    engine::NetworkSettings network = m_run.network();
    network.proxy = proxy();
    return network;
}

void Session::open(const QString& dataFolder, const std::function<void(std::exception_ptr)>& failed) {
    m_dataFolder = dataFolder;
    m_run.setRecordPath(RecordPath(dataFolder));
    // load() below keeps a pointer to this store for later writes, so it is a member and not a
    // local.
    m_settings.emplace(m_dataFolder + QStringLiteral("settings.ini"));
    // The save folder may be the data folder itself.
    m_run.setProtectedPaths({listPath(), m_settings->path(), HeadersPath(m_dataFolder)});
    RemoveLeftoverTempFiles(m_settings->path());
    m_options.load(*m_settings, DesktopFolder(), failed);
    try {
        QStringList refused;
        // The headers that could be read are set before the refused lines are reported, so a bad
        // line costs only itself.
        m_options.setHeaders(LoadHeadersFile(HeadersPath(m_dataFolder), refused));
        if (!refused.isEmpty())
            throw FileError(QCoreApplication::translate(
                                "FileError", "Some lines of %1 are not headers and are left out:\n%2")
                                .arg(HeadersPath(m_dataFolder), refused.join(u'\n')));
    } catch (...) {
        // Takes a failed read as well as the FileError thrown above, so that neither stops the
        // start-up.
        failed(std::current_exception());
    }
}

void Session::setHeaders(const engine::HeaderRules& rules) {
    SaveHeadersFile(HeadersPath(m_dataFolder), rules);
    m_options.setHeaders(rules);
}

std::shared_ptr<const engine::SiteLogins> Session::logins() const {
    // A page fetch goes on without cookies that cannot be read, as a run does; the run says why.
    QString ignored;
    return engine::LoadSiteLogins(m_options.values(), ignored);
}

bool Session::saveFolderWritable() const {
    return engine::SaveFolderWritable(m_options.text(Option::SaveLocation));
}

void Session::resetToDefaults(const QString& executablePath, const ResetActions& actions) {
    // A write still on its way must not bring list.txt back.
    m_list.flush();
    ResetToDefaults(m_dataFolder, executablePath, actions);
}

} // namespace ornivex::app
