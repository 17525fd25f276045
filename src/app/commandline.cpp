#include "app/commandline.h"

#include "app/listtext.h"
#include "engine/downloader.h"
#include "engine/runcontext.h"
#include "services/appidentity.h"
#include "services/versionerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <condition_variable>
#include <mutex>

namespace ornivex::app {

namespace {

constexpr char kUsage[] =
    "usage: ornivex --download LIST [--folder DIR] [--parallel] [--overwrite] [--full-url]\n"
    "               [--include-parameters] [--user-agent TEXT] [--retry] [--keep-connections]\n"
    "               [--report FILE]\n"
    "       ornivex --help | --version\n"
    "       ornivex                      (no arguments: the window)\n"
    "\n"
    "Downloads every line of LIST (a file, or - for standard input; UTF-8, UTF-16 with its mark, or the\n"
    "system's encoding) into DIR (the current folder when not given), as \"DOWNLOAD ALL\" does, without a\n"
    "window. One line per finished line and a summary go to standard error.\n"
    "\n"
    "  --parallel             several lines at once (\"Multi-Threaded\")\n"
    "  --overwrite            replace files of the same name instead of numbering new ones\n"
    "  --full-url             name files after the whole URL (\"Full URL\")\n"
    "  --include-parameters   keep the query in file names (\"Include Parameters\")\n"
    "  --user-agent TEXT      the User-Agent sent with every request\n"
    "  --retry                try a line that failed in a way that may pass up to 3 more times\n"
    "  --keep-connections     reuse open connections between the lines\n"
    "  --report FILE          write a CSV report of every line\n"
    "\n"
    "Exit status: 0 every line downloaded, 1 any line failed, 2 a usage error.\n";

void print(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

// A host that prints what the window would show: each finished line, and nothing waits for anyone.
class PrintingHost final : public engine::RunHost {
public:
    explicit PrintingHost(std::FILE* err) : m_err(err) {}

    void runStarted() override {}
    void startStatusTimer() override {}
    void startReport(const QString&) override {}
    void redirectReport(const QString&) override {}
    void progressReport(int) override {}
    void appendErrorLog(const QString&) override {}
    void lineFinished(const engine::LineRecord& r) override {
        using Outcome = engine::LineRecord::Outcome;
        if (r.outcome == Outcome::Downloaded)
            print(m_err,
                  QStringLiteral("downloaded %1 -> %2\n")
                      .arg(r.line, r.finalFile.isEmpty() ? QStringLiteral("(kept as .part)") : r.finalFile));
        else
            print(m_err, QStringLiteral("%1 %2: %3\n")
                             .arg(r.outcome == Outcome::Stopped ? QStringLiteral("stopped")
                                                                : QStringLiteral("failed"),
                                  r.line, r.error));
    }
    void showErrorBox(const QString&) override {}
    void runFinished(quint32 elapsedMs) override {
        std::lock_guard lock(m_mutex);
        m_elapsedMs = elapsedMs;
        m_finished = true;
        m_done.notify_all();
    }

    quint32 waitFinished() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_finished; });
        return m_elapsedMs;
    }

private:
    std::FILE* m_err;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    quint32 m_elapsedMs = 0;
};

std::optional<QByteArray> readList(const QString& list, QString& error) {
    if (list == u"-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read standard input");
            return std::nullopt;
        }
        return in.readAll();
    }
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(list, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString& error) {
    CommandLine c;
    bool hasList = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        const auto value = [&](QString& into) {
            if (i + 1 >= arguments.size()) {
                error = a + QStringLiteral(" needs a value");
                return false;
            }
            into = arguments.at(++i);
            return true;
        };
        if (a == u"--help" || a == u"-h")
            c.help = true;
        else if (a == u"--version")
            c.version = true;
        else if (a == u"--download") {
            if (!value(c.list))
                return std::nullopt;
            hasList = true;
        } else if (a == u"--folder") {
            if (!value(c.folder))
                return std::nullopt;
        } else if (a == u"--user-agent") {
            if (!value(c.userAgent))
                return std::nullopt;
        } else if (a == u"--report") {
            if (!value(c.report))
                return std::nullopt;
        } else if (a == u"--parallel")
            c.parallel = true;
        else if (a == u"--overwrite")
            c.overwrite = true;
        else if (a == u"--full-url")
            c.fullUrl = true;
        else if (a == u"--include-parameters")
            c.includeParameters = true;
        else if (a == u"--retry")
            c.retry = true;
        else if (a == u"--keep-connections")
            c.keepConnections = true;
        else {
            error = QStringLiteral("unknown argument: ") + a;
            return std::nullopt;
        }
    }
    if (!hasList && !c.help && !c.version) {
        error = QStringLiteral("--download LIST is missing");
        return std::nullopt;
    }
    return c;
}

bool IsCommandLine(int argc, char** argv) {
    Q_UNUSED(argv);
    return argc > 1;
}

int RunCommandLine(const QStringList& arguments, const QString& executablePath, std::FILE* out,
                   std::FILE* err) {
    QString error;
    const std::optional<CommandLine> c = ParseCommandLine(arguments, error);
    if (!c) {
        print(err, QStringLiteral("ornivex: ") + error + u'\n' + QString::fromLatin1(kUsage));
        return 2;
    }
    if (c->help) {
        print(out, QString::fromLatin1(kUsage));
        return 0;
    }
    if (c->version) {
        try {
            const services::AppIdentity identity = services::LoadAppIdentity(executablePath);
            print(out, identity.ProductName() + u' ' + identity.VersionData.FileVersion + u'\n');
        } catch (const services::VersionError& e) {
            print(err, QStringLiteral("ornivex: ") + QString::fromLocal8Bit(e.what()) + u'\n');
            return 2;
        }
        return 0;
    }

    const std::optional<QByteArray> bytes = readList(c->list, error);
    if (!bytes) {
        print(err, QStringLiteral("ornivex: ") + error + u'\n');
        return 2;
    }
    engine::UrlList list;
    list.setText(DecodeDetectingMark(*bytes, QStringConverter::System).text);

    engine::DownloadOptions options;
    options.saveFolder = c->folder.isEmpty() ? QDir::currentPath() : c->folder;
    options.fullUrl = c->fullUrl;
    options.includeParameters = c->includeParameters;
    options.overwrite = c->overwrite;
    options.multiThreaded = c->parallel;
    options.userAgent = c->userAgent;
    options.retryFailed = c->retry;
    options.keepConnections = c->keepConnections;
    if (!engine::SaveFolderWritable(options.saveFolder)) {
        print(err, QStringLiteral("ornivex: cannot write to folder %1\n").arg(options.saveFolder));
        return 2;
    }
    engine::SharedOptions shared;
    shared.set(options);
    engine::RunState state;
    PrintingHost host(err);
    engine::RunContext run{state, shared, list, host, {}};
    engine::TDownloader::Start(run);
    const quint32 elapsedMs = host.waitFinished();

    const qint64 downloaded = state.counters.Downloaded.load();
    const qint64 failed = state.counters.Errors.load();
    print(err, QStringLiteral("%1 downloaded, %2 failed, %3\n")
                   .arg(downloaded)
                   .arg(failed)
                   .arg(engine::FormatElapsed(elapsedMs, QLocale::c())));
    if (!c->report.isEmpty() && !state.report.writeCsv(c->report, error)) {
        print(err, QStringLiteral("ornivex: ") + error + u'\n');
        return 1;
    }
    return failed > 0 ? 1 : 0;
}

} // namespace ornivex::app
