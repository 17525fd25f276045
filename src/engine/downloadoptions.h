#pragma once

#include "engine/headerrules.h"

#include <QString>
#include <memory>
#include <mutex>

namespace ornivex::engine {

// The options of a run as the main window's controls hold them.
struct DownloadOptions {
    QString saveFolder;
    bool fullUrl = false;
    bool includeParameters = false;
    bool overwrite = false;
    bool displayErrors = false;
    bool multiThreaded = false;
    QString userAgent;
    bool retryFailed = false;     // try a line that failed in a way that may pass up to 3 more times
    bool keepConnections = false; // lines of a run reuse open connections
    int connections = 0;          // lines of a multi-threaded run in flight at once; 0: the usual bound
    int perHost = 6;              // transfers to one host at once; 0: no limit
    int limitRateKiB = 0;         // the whole run's download speed in KiB/s; 0: no limit
    int pieces = 1;               // a large file from a server that takes ranges comes in this many at once
    bool skipUnchanged = false;   // ask whether a file saved before changed; keep it when it did not
    bool resume = false;          // continue a ".part" that a cut transfer of the same address left
    bool serverNames = false;     // name a file as its server does (Content-Disposition, final address)
    bool keepUnicode = false;     // keep the letters and digits of every script in file names
    QString cookiesFile;          // a cookies.txt file read at the start of each run; empty: none
    QString checksumsFile;        // checksums to verify files by, read at the start of each run; empty: none
    std::shared_ptr<const HeaderRules> headers; // extra request headers; null: none
};

// The one copy of the options that run threads read. The window writes it on every change of a
// control; a fetch takes a whole snapshot when it starts, so it never sees half an update.
class SharedOptions {
public:
    DownloadOptions snapshot() const {
        std::lock_guard lock(m_mutex);
        return m_options;
    }
    void set(const DownloadOptions& options) {
        std::lock_guard lock(m_mutex);
        m_options = options;
    }
    template <typename F> void update(F&& change) {
        std::lock_guard lock(m_mutex);
        change(m_options);
    }
    bool multiThreaded() const {
        std::lock_guard lock(m_mutex);
        return m_options.multiThreaded;
    }
    bool displayErrors() const {
        std::lock_guard lock(m_mutex);
        return m_options.displayErrors;
    }

private:
    mutable std::mutex m_mutex;
    DownloadOptions m_options;
};

} // namespace ornivex::engine
