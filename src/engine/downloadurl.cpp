#include "engine/downloadurl.h"

#include "engine/outputname.h"
#include "engine/savepath.h"
#include "engine/transferfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace ornivex::engine {

namespace {

constexpr QLatin1StringView kShareDomain("dropbox.com");

// Writes the body into the transfer file and turns the client's events into reports.
class DownloadSink final : public FetchSink {
public:
    DownloadSink(RunContext& run, TransferFile& file) : m_run(run), m_file(file) {}

    bool write(const char* data, size_t size) override { return m_file.write(data, size); }
    QString writeError() const override { return m_file.error(); }

    void redirected(const QString& newAddress) override {
        if (!m_run.options.multiThreaded())
            m_run.host.redirectReport(newAddress);
    }

    bool progress(qint64 received, qint64 announced, const QByteArray& transferEncoding) override {
        // Only a changed percentage crosses to the UI thread: a fast transfer sends thousands of
        // progress events, and the bar can show just a hundred positions.
        if (const auto percent = ProgressPercent(received, announced, transferEncoding);
            percent && *percent != m_lastPercent) {
            m_lastPercent = *percent;
            if (!m_run.options.multiThreaded())
                m_run.host.progressReport(*percent);
        }
        return !m_run.state.StopRequested.load();
    }

    bool cancelled() const override { return m_run.state.StopRequested.load(); }

private:
    RunContext& m_run;
    TransferFile& m_file;
    int m_lastPercent = -1;
};

void removeIfEmpty(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile() && info.size() == 0)
        QFile::remove(path);
}

// How many times a transfer file is created anew when another program takes its name first.
constexpr int kCreateAttempts = 8;

struct LineOutcome {
    bool ok = false;
    QString error;
};

// Steps from the choice of the names to the final move. Every failure comes back as a message.
LineOutcome transfer(RunContext& run, const DownloadOptions& options, const QString& targetPath,
                     const QString& requestUrl) {
    NameClaims::Reservation names = run.state.names.reserve(targetPath, options.overwrite);
    TransferFile file;
    bool created = false;
    for (int attempt = 0; attempt < kCreateAttempts && !created; ++attempt) {
        created = file.create(names.transferPath());
        if (!created && file.systemError() == EEXIST)
            run.state.names.nextTransferPath(names);
        else
            break;
    }
    if (!created)
        return {false, file.error()};

    DownloadSink sink(run, file);
    FetchRequest request;
    request.url = requestUrl;
    request.userAgent = options.userAgent;
    request.network = run.network;
    FetchResult result = HttpGet(request, sink);
    if (!file.close() && result.ok)
        result = FetchResult{false, false, result.status, file.error()};
    if (!result.ok) {
        removeIfEmpty(names.transferPath());
        return {false, result.error};
    }
    // A whole body that arrives after a stop keeps its ".part" name.
    if (run.state.StopRequested.load())
        return {true, {}};
    QString moveError;
    if (!run.state.names.commit(names, moveError))
        return {false, moveError};
    return {true, {}};
}

} // namespace

QString RequestUrlFor(const QString& line) {
    QString url = line;
    const QString lower = line.toLower();
    if (lower.contains(kShareDomain)) {
        if (lower.endsWith(QLatin1StringView("?dl=0")))
            url.replace(url.size() - 5, 5, QStringLiteral("?dl=1"));
        else if (!lower.contains(QLatin1Char('?')))
            url.append(QStringLiteral("?dl=1"));
    }
    url.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return url;
}

std::optional<int> ProgressPercent(qint64 received, qint64 announced, const QByteArray& transferEncoding) {
    if (announced <= 0 || transferEncoding.toLower().contains("chunked"))
        return std::nullopt;
    return int((100 * received) / announced);
}

void DownloadUrl(RunContext& run, const QString& line, bool parallel) {
    if (run.state.StopRequested.load() || line.isEmpty())
        return;
    RunCounters& counters = run.state.counters;
    LineOutcome outcome;
    QString requestUrl = line;
    bool counted = false;
    // Whatever goes wrong inside one line (even an allocation that fails) ends that line as a failure
    // and nothing more: the counters stay true and the run goes on.
    try {
        if (!parallel)
            run.host.startReport(line);
        const DownloadOptions options = run.options.snapshot();
        const QString outputName =
            UsableFileName(MakeOutputName(line, options.fullUrl, options.includeParameters));
        const QString targetPath = JoinSavePath(options.saveFolder, outputName);
        requestUrl = RequestUrlFor(line);
        ++counters.Downloading;
        counted = true;
        outcome = transfer(run, options, targetPath, requestUrl);
    } catch (const std::bad_alloc&) {
        outcome = {false, QStringLiteral("Out of memory")};
    } catch (const std::exception& e) {
        outcome = {false, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        outcome = {false, QStringLiteral("Unexpected failure")};
    }
    if (counted)
        --counters.Downloading;
    if (outcome.ok) {
        ++counters.Downloaded;
        return;
    }
    ++counters.Errors;
    const QString errorMessage =
        QStringLiteral("Download Error: ") + outcome.error + QStringLiteral(" URL: ") + requestUrl;
    run.host.appendErrorLog(errorMessage);
    if (run.options.displayErrors())
        run.host.showErrorBox(errorMessage);
}

} // namespace ornivex::engine
