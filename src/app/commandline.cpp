#include "app/commandline.h"

#include "app/commandlinehost.h"
#include "app/compactlist.h"
#include "app/datafolder.h"
#include "app/expandranges.h"
#include "app/proxychoice.h"
#include "app/reportpath.h"
#include "app/reportstream.h"
#include "app/secretstore.h"
#include "app/sessionoptions.h"
#include "app/stopsignals.h"
#include "app/terminalpassword.h"
#include "app/terminalprogress.h"
#include "app/terminaltext.h"
#include "app/webaddress.h"
#include "engine/checksums.h"
#include "engine/cookiefile.h"
#include "engine/downloader.h"
#include "engine/listcheck.h"
#include "engine/outputname.h"
#include "engine/runcontext.h"
#include "engine/savepath.h"
#include "services/appidentity.h"
#include "services/versionerror.h"
#include "text/marks.h"
#include "text/trim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace ornivex::app {

namespace {

// The options of the table that the command line has, in its order.
std::vector<const OptionRow*> CommandLineRows() {
    std::vector<const OptionRow*> rows;
    for (const OptionRow& row : OptionRows())
        if (row.commandLine)
            rows.push_back(&row);
    return rows;
}

QString Usage() {
    QString synopsis = QStringLiteral("usage: ornivex --download LIST");
    QString line = synopsis;
    QString options;
    const auto add = [&](const QString& flag, const char* help) {
        const QString item = u'[' + flag + u']';
        if (line.size() + 1 + item.size() > 100) {
            synopsis += u'\n';
            line = QString(14, u' ');
            synopsis += line;
        }
        synopsis += u' ' + item;
        line += u' ' + item;
        options += QStringLiteral("  %1 %2\n").arg(flag, -22).arg(QString::fromLatin1(help));
    };
    for (const OptionRow* row : CommandLineRows())
        add(QStringLiteral("--") + QLatin1StringView(row->commandLine) +
                (row->valueName ? u' ' + QLatin1StringView(row->valueName) : QString()),
            row->help);
    add(QStringLiteral("--proxy URL"),
        "send every request through this proxy: http://, https:// or socks5://[user[:password]@]host[:port]; "
        "\"system\" takes http_proxy, https_proxy, all_proxy and no_proxy (default: none)");
    add(QStringLiteral("--header 'NAME: VALUE'"),
        "an extra request header for the origin (scheme, host and port) of each line (repeatable); 'HOST "
        "NAME: VALUE' sends it to HOST (example.com, *.example.com, or * for all) instead; never to another "
        "host after a redirect");
    add(QStringLiteral("--report FILE"), "write a CSV report of every line");
    add(QStringLiteral("--expand"),
        "turn [1-10], [001-120], [a-z], [0-100:5], {a,b} in LIST into their lines");
    add(QStringLiteral("--check"),
        "download nothing: ask every line about its file (HEAD), print a CSV row per line (status, final "
        "address, size, type, resumable, server name, flags) and a summary on standard error");
    return synopsis +
           QStringLiteral("\n"
                          "       ornivex --help | --version\n"
                          "       ornivex [URL...]             (the window; http:// and https:// URLs join "
                          "its list)\n"
                          "\n"
                          "Downloads every line of LIST (a file, or - for standard input; UTF-8, UTF-16 with "
                          "its mark, or the\n"
                          "system's encoding) into DIR (the current folder when not given), as \"DOWNLOAD "
                          "ALL\" does, without a\n"
                          "window. One line per finished line and a summary go to standard error.\n"
                          "\n") +
           options +
           QStringLiteral(
               "\n"
               "Ctrl+C (SIGINT) or SIGTERM stops the run as STOP does; the summary and the report are still "
               "written.\n"
               "\n"
               "Exit status: 0 every line downloaded, 1 any line failed or was stopped, 2 a usage error, an "
               "unreadable\n"
               "list or folder or a report path that is refused, 130 after SIGINT, 143 after SIGTERM. With "
               "--check:\n"
               "0 nothing flagged, 1 a line flagged, too little space or a stop.\n");
}

void print(std::FILE* to, const QString& text) {
    WriteOut(to, text.toLocal8Bit());
}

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

// --expand: the lines that ranges stand for take their place, in order; a line left as it is says why.
void expandList(CompactList& list, std::FILE* err) {
    // With a mark, so that a first line that begins with U+FEFF keeps it.
    QByteArray bytes(text::kUtf8Mark.data(), text::kUtf8Mark.size());
    bool changed = false;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const QString line = list.line(i).value_or(QString());
        const RangeLine range(line);
        if (range.expands()) {
            changed = true;
            range.forEach([&bytes](QStringView made) {
                bytes += made.toUtf8();
                bytes += '\n';
            });
            continue;
        }
        if (range.hasGroups())
            print(err,
                  QStringLiteral("ornivex: ") + EscapeForTerminal(LeftAloneText(i, range.problem())) + u'\n');
        bytes += line.toUtf8();
        bytes += '\n';
    }
    if (changed)
        list.assign(std::move(bytes), QStringConverter::Utf8);
}

} // namespace

// Hand-written rather than QCommandLineParser: a failed allocation must end in "out of memory", and Qt's
// parser dereferences a null block when one fails (the command line's memory test walks every one).
std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString& error) {
    CommandLine c;
    bool hasList = false;
    std::vector<engine::HeaderRule> headers;
    const std::vector<const OptionRow*> rows = CommandLineRows();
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
        if (a == u"--help" || a == u"-h") {
            c.help = true;
            continue;
        }
        if (a == u"--version") {
            c.version = true;
            continue;
        }
        if (a == u"--download") {
            if (!value(c.list))
                return std::nullopt;
            hasList = true;
            continue;
        }
        if (a == u"--expand") {
            c.expand = true;
            continue;
        }
        if (a == u"--check") {
            c.check = true;
            continue;
        }
        if (a == u"--proxy") {
            QString proxy;
            if (!value(proxy))
                return std::nullopt;
            std::optional<engine::ProxySettings> parsed = engine::ParseProxy(proxy, &error);
            if (!parsed) {
                error = QStringLiteral("--proxy: ") + error;
                return std::nullopt;
            }
            c.proxy = std::move(*parsed);
            continue;
        }
        if (a == u"--report") {
            if (!value(c.report.emplace()))
                return std::nullopt;
            continue;
        }
        if (a == u"--header") {
            QString text;
            if (!value(text))
                return std::nullopt;
            // A header name holds no space, so a space before the colon ends a host.
            const qsizetype colon = text.indexOf(u':');
            const bool withHost = colon > 0 && QStringView(text).first(colon).trimmed().contains(u' ');
            QString refusal;
            std::optional<engine::HeaderRule> rule = engine::HeaderRules::ParseRule(text, withHost, refusal);
            if (!rule) {
                // The refused text is not repeated: it may hold a secret.
                error = QStringLiteral("--header: ") + refusal;
                return std::nullopt;
            }
            headers.push_back(std::move(*rule));
            continue;
        }
        const auto row = std::find_if(rows.begin(), rows.end(), [&a](const OptionRow* r) {
            return a.startsWith(u"--") && QStringView(a).sliced(2) == QLatin1StringView(r->commandLine);
        });
        if (row == rows.end()) {
            error = QStringLiteral("unknown argument: ") + a;
            return std::nullopt;
        }
        if ((*row)->flag) {
            c.options.*(*row)->flag = true;
        } else if ((*row)->number) {
            QString number;
            if (!value(number))
                return std::nullopt;
            bool ok = false;
            const int n = number.toInt(&ok);
            if (!ok || !NumberInRange(**row, n)) {
                error = QStringLiteral("%1 takes a whole number from %2 to %3, not: %4")
                            .arg(a)
                            .arg((*row)->least)
                            .arg((*row)->most)
                            .arg(number);
                return std::nullopt;
            }
            c.options.*(*row)->number = n;
        } else if (!value(c.options.*(*row)->text)) {
            return std::nullopt;
        }
    }
    if (!headers.empty())
        c.options.headers = std::make_shared<const engine::HeaderRules>(std::move(headers));
    if (!hasList && !c.help && !c.version) {
        error = QStringLiteral("--download LIST is missing");
        return std::nullopt;
    }
    if (c.check && c.report) {
        error = QStringLiteral("--check writes its rows to standard output, not to --report");
        return std::nullopt;
    }
    return c;
}

bool IsCommandLine(int argc, char** argv) {
    // Addresses alone are handed to the window (a browser or the desktop entry passes links this way).
    for (int i = 1; i < argc; ++i)
        if (!IsWebAddress(QString::fromLocal8Bit(argv[i])))
            return true;
    return false;
}

namespace {

// The run itself, from the list to the report; the caller handles what it throws.
// The record of downloads, in the window's data folder, when an option uses it; none when the program's
// identity (which names the folder) cannot be read.
QString recordPath(const Options& options, const QString& executablePath) {
    if (!options.skipUnchanged && !options.resume)
        return {};
    try {
        const services::AppIdentity identity = services::LoadAppIdentity(executablePath);
        return RecordPath(ResolveDataFolder(executablePath, identity.CompanyName(), identity.ProductName()));
    } catch (...) {
        return {};
    }
}

// The proxy's password when --proxy names a user without one: from the desktop's secret store, else
// asked on the terminal. Nothing when neither has it.
std::optional<QString> proxyPassword(const engine::ProxySettings& proxy, std::FILE* err) {
    if (const std::unique_ptr<SecretStore> store = DesktopSecretStore())
        if (std::optional<QString> found = store->lookup(ProxySecretKey(proxy)); found && !found->isEmpty())
            return found;
    return AskTerminalPassword(QStringLiteral("Password for the proxy user %1: ").arg(proxy.user), err);
}

// The proxy's password, asked for when the proxy needs one and none was given; false, said on err, when
// none can be had.
bool fillProxyPassword(engine::ProxySettings& proxy, std::FILE* err) {
    if (!proxy.needsPassword() || !proxy.password.isEmpty())
        return true;
    std::optional<QString> password = proxyPassword(proxy, err);
    if (!password) {
        print(err, QStringLiteral("ornivex: the proxy needs the password of %1: give it in --proxy as "
                                  "user:password@host, keep it in the desktop's secret store, or run on a "
                                  "terminal to be asked\n")
                       .arg(proxy.user));
        return false;
    }
    proxy.password = std::move(*password);
    return true;
}

// The list the command line names, its ranges expanded when asked; false, said on err, when it cannot be
// read.
bool loadList(const CommandLine& c, CompactList& list, std::FILE* err) {
    QString error;
    std::optional<QByteArray> bytes = readList(c.list, error);
    if (!bytes) {
        print(err, QStringLiteral("ornivex: ") + error + u'\n');
        return false;
    }
    list.assign(std::move(*bytes), QStringConverter::System);
    if (c.expand)
        expandList(list, err);
    return true;
}

// --check: every line asked about its file, nothing saved; the rows on out as each line ends, in the
// order they end, then the summary on err.
int checkLines(const CommandLine& c, std::FILE* out, std::FILE* err) {
    std::atomic<bool> stop{false};
    StopSignals stopSignals(stop);
    engine::CheckSettings settings;
    settings.network.proxy = c.proxy;
    CompactList list;
    if (!fillProxyPassword(settings.network.proxy, err) || !loadList(c, list, err))
        return 2;
    Options start = c.options;
    if (start.saveFolder.isEmpty())
        start.saveFolder = QDir::currentPath();
    const SessionOptions sessionOptions(std::move(start));
    settings.options = sessionOptions.shared().snapshot();
    if (QString reason; !settings.options.cookiesFile.isEmpty() &&
                        !engine::LoadCookieFile(settings.options.cookiesFile, 0, reason))
        print(err, QStringLiteral(
                       "ornivex: cannot read cookies file %1: %2; the lines are asked without cookies\n")
                       .arg(settings.options.cookiesFile, reason));

    const QByteArray header = engine::CheckCsvHeader();
    WriteOut(out, header);
    std::vector<engine::CheckedLine> lines = engine::CheckList(list, settings, stop);
    for (const engine::CheckedLine& line : lines)
        WriteOut(out, engine::CheckCsvRow(line));
    engine::CheckSummary summary = engine::SummarizeCheck(lines, settings.options.saveFolder);
    summary.stopped = stop.load();
    print(err, summary.text() + u'\n');
    int code = summary.flagged() || summary.stopped ? 1 : 0;
    if (const int signal = stopSignals.caught())
        code = 128 + signal;
    return code;
}

int runLines(const CommandLine& c, const QString& executablePath, std::FILE* err) {
    QString error;
    engine::RunState state;
    // Before the list is read: a stop asked for meanwhile stops every line, with the summary and report.
    StopSignals stopSignals(state.StopRequested);
    state.report.setKeepRecords(false); // the host writes each row as its line ends

    engine::NetworkSettings network;
    network.proxy = c.proxy;
    CompactList list;
    if (!fillProxyPassword(network.proxy, err) || !loadList(c, list, err))
        return 2;

    Options start = c.options;
    if (start.saveFolder.isEmpty())
        start.saveFolder = QDir::currentPath();
    // The same owner of the options as the window's, without a settings.ini.
    const SessionOptions sessionOptions(std::move(start));
    const Options& options = sessionOptions.values();
    // As other download tools do, a folder that does not exist yet is made, with its parents.
    if (!QFileInfo::exists(options.saveFolder) && !QDir().mkpath(options.saveFolder)) {
        print(err, QStringLiteral("ornivex: cannot make folder %1\n").arg(options.saveFolder));
        return 2;
    }
    if (!engine::SaveFolderWritable(options.saveFolder)) {
        print(err, QStringLiteral("ornivex: cannot write to folder %1\n").arg(options.saveFolder));
        return 2;
    }
    // The run reads the file again at its start; the command line's host prints lines, not the error log,
    // so a file that cannot be read is said here, once.
    if (QString reason;
        !options.cookiesFile.isEmpty() && !engine::LoadCookieFile(options.cookiesFile, 0, reason))
        print(err,
              QStringLiteral("ornivex: cannot read cookies file %1: %2; the run goes on without cookies\n")
                  .arg(options.cookiesFile, reason));
    // Verifying was asked for: without the file no line could be checked, so the run does not start.
    if (QString reason;
        !options.checksumsFile.isEmpty() && !engine::LoadChecksums(options.checksumsFile, reason)) {
        print(err, QStringLiteral("ornivex: cannot read checksums file %1: %2\n")
                       .arg(options.checksumsFile, reason));
        return 2;
    }
    std::optional<ReportStream> report;
    if (c.report) {
        const auto lineMayTake = [&list, &options](const QString& name) {
            // A server may give any name to the file of its line.
            if (options.serverNames)
                return true;
            for (qsizetype i = 0; i < list.count(); ++i) {
                const std::optional<QString> line = list.line(i);
                if (line && !line->isEmpty() &&
                    engine::UsableFileName(engine::MakeOutputName(text::TrimControl(*line), options.fullUrl,
                                                                  options.includeParameters,
                                                                  options.keepUnicode)) == name)
                    return true;
            }
            return false;
        };
        if (error = ReportPathProblem(*c.report, c.list, options.saveFolder, lineMayTake); !error.isEmpty()) {
            print(err, QStringLiteral("ornivex: ") + error + u'\n');
            return 2;
        }
        report.emplace(list.count(), [&list](qsizetype lineNumber) { return list.blank(lineNumber - 1); });
        if (!report->open(*c.report, error)) {
            print(err, QStringLiteral("ornivex: ") + error + u'\n');
            return 2;
        }
    }

    CommandLineHost host(list, err, report ? &*report : nullptr);
    engine::RunContext run{state, sessionOptions.shared(), list, host, network};
    run.recordPath = recordPath(options, executablePath);
    if (c.list != u"-")
        run.protectedPaths << c.list;
    if (c.report)
        run.protectedPaths << *c.report;
    quint32 elapsedMs = 0;
    {
        // On a terminal, a live line of the run's progress under the lines that ended.
        std::optional<TerminalProgress> progress;
        if (TerminalProgress::IsTerminal(err))
            progress.emplace(err, state);
        host.setProgress(progress ? &*progress : nullptr);
        try {
            engine::RunThread runThread = engine::TDownloader::Start(run);
            elapsedMs = host.waitFinished();
            runThread.join();
        } catch (...) {
            // The run never started (its thread could not be made): every line is a failure below.
        }
        host.setProgress(nullptr);
    }
    host.finishMissing(state.StopRequested.load());

    int code = host.failed() + host.stopped() > 0 ? 1 : 0;
    try {
        print(err,
              QStringLiteral("%1 downloaded%2, %3 failed%4, %5\n")
                  .arg(host.downloaded())
                  .arg(host.unchanged() ? QStringLiteral(", %1 unchanged").arg(host.unchanged()) : QString())
                  .arg(host.failed())
                  .arg(host.stopped() ? QStringLiteral(", %1 stopped").arg(host.stopped()) : QString())
                  .arg(engine::FormatElapsed(elapsedMs, QLocale::c())));
    } catch (...) {
        std::fprintf(err, "%lld downloaded, %lld failed, %lld stopped\n",
                     static_cast<long long>(host.downloaded()), static_cast<long long>(host.failed()),
                     static_cast<long long>(host.stopped()));
        std::fflush(err);
    }
    if (report) {
        bool committed = false;
        try {
            committed = report->commit(error);
        } catch (...) {
            error = QStringLiteral("out of memory while writing the report");
        }
        if (!committed) {
            print(err, QStringLiteral("ornivex: ") + error + u'\n');
            code = 1;
        }
    }
    if (const int signal = stopSignals.caught())
        code = 128 + signal;
    return code;
}

} // namespace

int RunCommandLine(const QStringList& arguments, const QString& executablePath, std::FILE* out,
                   std::FILE* err) {
    try {
        QString error;
        const std::optional<CommandLine> c = ParseCommandLine(arguments, error);
        if (!c) {
            print(err, QStringLiteral("ornivex: ") + error + u'\n' + Usage());
            return 2;
        }
        if (c->help) {
            print(out, Usage());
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
        if (c->check)
            return checkLines(*c, out, err);
        return runLines(*c, executablePath, err);
    } catch (...) {
        // Only before the run (once it started, what fails ends at most a line): nothing was fetched.
        std::fputs("ornivex: out of memory\n", err);
        std::fflush(err);
        return 2;
    }
}

} // namespace ornivex::app
