#include "engine/downloadurl.h"

#include "engine/outputname.h"
#include "engine/savepath.h"
#include "engine/transferfile.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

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

private:
    RunContext& m_run;
    TransferFile& m_file;
    int m_lastPercent = -1;
};

// The transfer file for a final path. A ".part" left by an earlier attempt is not touched; the body
// then goes straight to the final name, unless a file is already there: writing into it would
// destroy it should this transfer fail, so another free ".part" name is used instead.
QString TransferPathFor(const QString& finalPath) {
    const QString part = finalPath + QStringLiteral(".part");
    if (!IsFile(part))
        return part;
    if (!IsFile(finalPath))
        return finalPath;
    for (qint64 n = 2;; ++n) {
        const QString candidate = finalPath + QLatin1Char('.') + QString::number(n) + QStringLiteral(".part");
        if (!IsFile(candidate))
            return candidate;
    }
}

void removeIfEmpty(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile() && info.size() == 0)
        QFile::remove(path);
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
    if (!parallel)
        run.host.startReport(line);

    const DownloadOptions options = run.options.snapshot();
    const QString outputName =
        UsableFileName(MakeOutputName(line, options.fullUrl, options.includeParameters));
    const QString targetPath = JoinSavePath(options.saveFolder, outputName);
    const QString requestUrl = RequestUrlFor(line);
    const QString finalPath = options.overwrite ? targetPath : FirstFreePath(targetPath);
    const QString transferPath = TransferPathFor(finalPath);

    RunCounters& counters = run.state.counters;
    ++counters.Downloading;

    FetchResult result;
    TransferFile file;
    const bool created = file.open(transferPath);
    if (created) {
        DownloadSink sink(run, file);
        FetchRequest request;
        request.url = requestUrl;
        request.userAgent = options.userAgent;
        request.network = run.network;
        result = HttpGet(request, sink);
        if (!file.close() && result.ok) {
            result.ok = false;
            result.error = file.error();
        }
    } else {
        result.error = file.error();
    }

    if (result.ok) {
        // rename() replaces an existing file in one step, so the old file stays whole until the new one
        // is complete. A failed rename leaves the ".part" file and still counts as downloaded.
        if (!run.state.StopRequested.load() && transferPath != finalPath)
            std::rename(QFile::encodeName(transferPath).constData(),
                        QFile::encodeName(finalPath).constData());
        --counters.Downloading;
        ++counters.Downloaded;
        return;
    }

    --counters.Downloading;
    ++counters.Errors;
    if (created) // never a file that another download holds open
        removeIfEmpty(transferPath);
    const QString errorMessage =
        QStringLiteral("Download Error: ") + result.error + QStringLiteral(" URL: ") + requestUrl;
    run.host.appendErrorLog(errorMessage);
    if (run.options.displayErrors())
        run.host.showErrorBox(errorMessage);
}

} // namespace ornivex::engine
