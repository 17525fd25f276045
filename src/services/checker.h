#pragma once

#include "services/servicesettings.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace ornivex::services {

class UpdateCheckStore;

// The error record of the update check: the flag blocks the reading of an answer, the log is kept for
// diagnostics only.
class CheckErrors {
public:
    // Ignores a text that is blank after trimming; a further text is appended after two CRs.
    void RecordCheckError(const QString& text);
    void ClearCheckErrors();
    bool CheckErrorFlag() const { return m_flag; }
    const QString& CheckErrorLog() const { return m_log; }

private:
    bool m_flag = false;
    QString m_log;
};

// The lines every request to the maker's services begins with.
QStringList CommonRequestFields(const QString& command, const QString& appCaption, const QString& appVersion);

// What the update check is given, taken on the UI thread before it starts.
struct CheckSetup {
    QString companyName; // with productName: the update check store
    QString productName;
    QString appCaption;
    QString appVersion;
    ServiceSettings service;
    QLocale locale;             // the user's locale at program start: "local=" and the date format
    QStringList machineIdFiles; // empty: the system's
    // Shows the "IMPORTANT" box on the UI thread and returns when the user has closed it. Called on the
    // check's thread; null shows nothing.
    std::function<void(const QString& message)> showImportant;
};

// The update check: one request to the maker's update service, its answer read into the results below.
class TChecker {
public:
    explicit TChecker(CheckSetup setup);
    ~TChecker();
    TChecker(const TChecker&) = delete;
    TChecker& operator=(const TChecker&) = delete;

    // Starts the check on a thread of its own that keeps the checker alive until the check ends, so a
    // check that outlives its window touches nothing that window owned. Nobody waits for the thread.
    static std::shared_ptr<TChecker> Start(CheckSetup setup);

    // The check itself, on the calling thread.
    void Execute();

    // Set as the check's very last step (release); the results below may be read once it is seen set.
    bool CheckFinished() const { return m_checkFinished.load(std::memory_order_acquire); }
    bool NoticeDue() const { return m_noticeDue; }
    const QString& AnnouncedVersion() const { return m_announcedVersion; }
    const QString& AnnouncedUrl() const { return m_announcedUrl; }
    int ShowUpdate() const { return m_showUpdate; }
    const CheckErrors& errors() const { return m_errors; }

    // Writes the switch into the store the check opened; nothing when it could not be opened. Only after
    // CheckFinished.
    void SetShowUpdate(bool on);

    // The request lines the check sends (also the machine identifier's and locale's failures).
    QStringList RequestFields();

private:
    void readAnswer(const QString& response);

    CheckSetup m_setup;
    QString m_machineGuid;
    std::unique_ptr<UpdateCheckStore> m_store;
    CheckErrors m_errors;
    bool m_noticeDue = false;
    QString m_announcedVersion;
    QString m_announcedUrl;
    int m_showUpdate = 1;
    std::atomic<bool> m_checkFinished{false};
};

} // namespace ornivex::services
