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
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ornivex::app {

namespace {

// The command line's own flags, beside the rows of the option table.
enum class Own { Row, Download, Proxy, Header, Report, Expand, Check, Quiet, Help, Version };

// One flag: a row of the option table, or one of the command line's own.
struct Flag {
    QLatin1StringView name; // without "--"
    char letter;            // the short form, or 0
    const char* valueName;  // null: a switch
    const char* help;
    Own own;
    const OptionRow* row; // for Own::Row
};

// The short forms, as other download tools spell the same things.
char LetterOf(QLatin1StringView name) {
    static constexpr struct {
        const char* name;
        char letter;
    } kLetters[] = {{"folder", 'd'}, {"connections", 'j'}, {"continue", 'c'}, {"skip-unchanged", 'N'},
                    {"quiet", 'q'},  {"help", 'h'},        {"version", 'V'}};
    for (const auto& l : kLetters)
        if (name == QLatin1StringView(l.name))
            return l.letter;
    return 0;
}

// Every flag, in the order --help lists them.
std::vector<Flag> Flags() {
    std::vector<Flag> flags;
    const auto own = [&flags](const char* name, const char* valueName, Own id, const char* help) {
        flags.push_back(
            {QLatin1StringView(name), LetterOf(QLatin1StringView(name)), valueName, help, id, nullptr});
    };
    own("download", "LIST", Own::Download,
        "the list: a file, or - for standard input; or a web address (http:// or https://), which makes it "
        "and every further argument that is not an option a line of the list");
    for (const OptionRow& row : OptionRows())
        if (row.commandLine)
            flags.push_back({QLatin1StringView(row.commandLine), LetterOf(QLatin1StringView(row.commandLine)),
                             row.valueName, row.help, Own::Row, &row});
    own("proxy", "URL", Own::Proxy,
        "send every request through this proxy: http://, https:// or socks5://[user[:password]@]host[:port]; "
        "\"system\" takes http_proxy, https_proxy, all_proxy and no_proxy (default: none)");
    own("header", "'NAME: VALUE'", Own::Header,
        "an extra request header for the origin (scheme, host and port) of each line (repeatable); 'HOST "
        "NAME: VALUE' sends it to HOST (example.com, *.example.com, or * for all) instead; never to another "
        "host after a redirect");
    own("report", "FILE", Own::Report, "write a CSV report of every line");
    own("expand", nullptr, Own::Expand,
        "turn [1-10], [001-120], [a-z], [0-100:5], {a,b} in LIST into their lines");
    own("check", nullptr, Own::Check,
        "download nothing: ask every line about its file (HEAD), print a CSV row per line (status, final "
        "address, size, type, resumable, server name, flags) and a summary on standard error");
    own("quiet", nullptr, Own::Quiet,
        "print no line for a line that was downloaded, unchanged or stopped, and no progress line: only "
        "the failed lines, warnings and the summary");
    own("help", nullptr, Own::Help, "print this help and exit");
    own("version", nullptr, Own::Version, "print the version and exit");
    return flags;
}

constexpr qsizetype kHelpWidth = 80;
constexpr qsizetype kHelpColumn = 28; // where the texts of the options begin

// The words of text filled into lines of at most kHelpWidth, the first line going on from start (whose
// characters, spaces included, count), every further one indented by `indent` spaces.
QString Fill(const QString& start, const QString& text, qsizetype indent) {
    QString filled;
    QString line = start;
    bool empty = true; // no word on the line yet
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!empty && line.size() + 1 + word.size() > kHelpWidth) {
            filled += line + u'\n';
            line = QString(indent, u' ');
            empty = true;
        }
        if (!empty)
            line += u' ';
        line += word;
        empty = false;
    }
    return filled + line + u'\n';
}

QString Usage() {
    QString options;
    for (const Flag& flag : Flags()) {
        QString item = flag.letter ? QStringLiteral("  -%1, --").arg(QLatin1Char(flag.letter))
                                   : QStringLiteral("      --");
        item += flag.name;
        if (flag.valueName)
            item += u' ' + QLatin1StringView(flag.valueName);
        if (item.size() + 2 > kHelpColumn) { // the text goes under it
            options += item + u'\n';
            item = QString(kHelpColumn, u' ');
        } else {
            item = item.leftJustified(kHelpColumn);
        }
        options += Fill(item, QString::fromLatin1(flag.help), kHelpColumn);
    }
    const auto paragraph = [](const char* text) {
        return Fill(QString(), QString::fromLatin1(text), 0);
    };
    return QStringLiteral("usage: ornivex --download LIST [OPTION...]\n"
                          "       ornivex --download URL... [OPTION...]\n"
                          "       ornivex --help | --version\n"
                          "       ornivex [URL...]   (the window; http:// and https:// URLs join its list)\n"
                          "\n") +
           paragraph("Downloads every line of LIST (a file, or - for standard input; UTF-8, UTF-16 with its "
                     "mark, or the system's encoding), or every URL given, into DIR (the current folder when "
                     "not given), as \"DOWNLOAD ALL\" does, without a window. One line per finished line and "
                     "a summary go to standard error.") +
           u'\n' + options + u'\n' +
           paragraph(
               "A long option takes its value as the next argument or after '=' (--folder=DIR), a short "
               "one also right after its letter (-dDIR, -j4); short switches may be bundled (-qc). "
               "Arguments after -- are never options.") +
           u'\n' +
           paragraph("Ctrl+C (SIGINT) or SIGTERM stops the run as STOP does; the summary and the report are "
                     "still written.") +
           u'\n' +
           paragraph(
               "Exit status: 0 every line downloaded, 1 any line failed or was stopped, 2 a usage error, "
               "an unreadable list or folder or a report path that is refused, 130 after SIGINT, 143 "
               "after SIGTERM. With --check: 0 nothing flagged, 1 a line flagged, too little space or a "
               "stop.");
}

// A rate of --limit-rate in KiB/s: a whole number, alone or with K, M or G (binary: KiB/s, MiB/s, GiB/s)
// in either case. Nothing when it is not one.
std::optional<qint64> RateKiB(QStringView text) {
    qint64 scale = 1;
    if (!text.isEmpty()) {
        const char16_t last = text.back().toLower().unicode();
        scale = last == u'k' ? 1 : last == u'm' ? 1024 : last == u'g' ? 1024 * 1024 : 0;
        if (scale)
            text.chop(1);
        else
            scale = 1;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return qint64(number) * scale;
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
    bool listOfAddresses = false;
    // The addresses of --download and the arguments that are no option, in the order given.
    QStringList lines;
    QStringList operands;
    std::vector<engine::HeaderRule> headers;
    const std::vector<Flag> flags = Flags();

    // What a flag, as it was spelled, does with its value (none for a switch); false, with the error, when
    // the value is refused.
    const auto apply = [&](const Flag& flag, const QString& spelled, const QString& value) {
        switch (flag.own) {
        case Own::Help:
            c.help = true;
            return true;
        case Own::Version:
            c.version = true;
            return true;
        case Own::Expand:
            c.expand = true;
            return true;
        case Own::Check:
            c.check = true;
            return true;
        case Own::Quiet:
            c.quiet = true;
            return true;
        case Own::Download:
            hasList = true;
            if (IsWebAddress(value)) {
                listOfAddresses = true;
                lines << value;
            } else {
                c.list = value;
            }
            return true;
        case Own::Report:
            c.report = value;
            return true;
        case Own::Proxy: {
            std::optional<engine::ProxySettings> parsed = engine::ParseProxy(value, &error);
            if (!parsed) {
                error = QStringLiteral("--proxy: ") + error;
                return false;
            }
            c.proxy = std::move(*parsed);
            return true;
        }
        case Own::Header: {
            // A header name holds no space, so a space before the colon ends a host.
            const qsizetype colon = value.indexOf(u':');
            const bool withHost = colon > 0 && QStringView(value).first(colon).trimmed().contains(u' ');
            QString refusal;
            std::optional<engine::HeaderRule> rule = engine::HeaderRules::ParseRule(value, withHost, refusal);
            if (!rule) {
                // The refused text is not repeated: it may hold a secret.
                error = QStringLiteral("--header: ") + refusal;
                return false;
            }
            headers.push_back(std::move(*rule));
            return true;
        }
        case Own::Row:
            break;
        }
        const OptionRow& row = *flag.row;
        if (row.flag) {
            c.options.*row.flag = true;
        } else if (row.number) {
            bool ok = false;
            qint64 n = value.toInt(&ok);
            if (row.id == Option::LimitRate) {
                const std::optional<qint64> rate = RateKiB(value);
                ok = rate.has_value();
                n = rate.value_or(0);
            }
            if (!ok || !NumberInRange(row, n)) {
                error = QStringLiteral("%1 takes a whole number from %2 to %3%4, not: %5")
                            .arg(spelled)
                            .arg(row.least)
                            .arg(row.most)
                            .arg(row.id == Option::LimitRate ? QStringLiteral(" KiB/s, or one with K, M or G "
                                                                              "(512K, 2M)")
                                                             : QString())
                            .arg(value);
                return false;
            }
            c.options.*row.number = int(n);
        } else {
            c.options.*row.text = value;
        }
        return true;
    };

    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (optionsEnded || a == u"-" || !a.startsWith(u'-')) {
            lines << a;
            operands << a;
            continue;
        }
        if (a == u"--") {
            optionsEnded = true;
            continue;
        }
        if (a.startsWith(u"--")) {
            const qsizetype equals = a.indexOf(u'=');
            const QString spelled = equals < 0 ? a : a.first(equals);
            const QStringView name = QStringView(spelled).sliced(2);
            const auto flag =
                std::find_if(flags.begin(), flags.end(), [name](const Flag& f) { return name == f.name; });
            if (flag == flags.end()) {
                error = QStringLiteral("unknown argument: ") + spelled;
                return std::nullopt;
            }
            QString value;
            if (equals >= 0) {
                if (!flag->valueName) {
                    error = spelled + QStringLiteral(" takes no value");
                    return std::nullopt;
                }
                value = a.sliced(equals + 1);
            } else if (flag->valueName) {
                if (i + 1 >= arguments.size()) {
                    error = spelled + QStringLiteral(" needs a value");
                    return std::nullopt;
                }
                value = arguments.at(++i);
            }
            if (!apply(*flag, spelled, value))
                return std::nullopt;
            continue;
        }
        // Short options as getopt reads them: switches bundle (-qc), and a value follows its letter at once
        // (-j4) or as the next argument (-j 4).
        for (qsizetype j = 1; j < a.size(); ++j) {
            const QString spelled = QStringLiteral("-") + a.at(j);
            const auto flag = std::find_if(flags.begin(), flags.end(), [&a, j](const Flag& f) {
                return f.letter && a.at(j) == QLatin1Char(f.letter);
            });
            if (flag == flags.end()) {
                error = QStringLiteral("unknown option: ") + spelled;
                return std::nullopt;
            }
            if (!flag->valueName) {
                if (!apply(*flag, spelled, QString()))
                    return std::nullopt;
                continue;
            }
            QString value;
            if (j + 1 < a.size()) {
                value = a.sliced(j + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments.at(++i);
            } else {
                error = spelled + QStringLiteral(" needs a value");
                return std::nullopt;
            }
            if (!apply(*flag, spelled, value))
                return std::nullopt;
            break;
        }
    }
    if (!headers.empty())
        c.options.headers = std::make_shared<const engine::HeaderRules>(std::move(headers));
    if (listOfAddresses && !c.list.isEmpty()) {
        error = QStringLiteral("--download takes a list or addresses, not both");
        return std::nullopt;
    }
    if (listOfAddresses) {
        c.addresses = std::move(lines);
    } else if (!operands.isEmpty()) {
        error = QStringLiteral("unexpected argument: %1 (%2)")
                    .arg(operands.constFirst(),
                         hasList ? QStringLiteral("the lines come from the list of --download")
                                 : QStringLiteral("addresses to download follow --download"));
        return std::nullopt;
    }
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
    if (!c.addresses.isEmpty()) {
        list.assign(c.addresses.join(u'\n').toUtf8(), QStringConverter::Utf8);
    } else {
        QString error;
        std::optional<QByteArray> bytes = readList(c.list, error);
        if (!bytes) {
            print(err, QStringLiteral("ornivex: ") + error + u'\n');
            return false;
        }
        list.assign(std::move(*bytes), QStringConverter::System);
    }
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
    if (!QFileInfo::exists(options.saveFolder)) {
        std::error_code made;
        std::filesystem::create_directories(QFile::encodeName(options.saveFolder).toStdString(), made);
        if (made) {
            print(err, QStringLiteral("ornivex: cannot make folder %1: %2\n")
                           .arg(options.saveFolder, QString::fromLocal8Bit(made.message())));
            return 2;
        }
    }
    if (int reason = 0; !engine::SaveFolderWritable(options.saveFolder, &reason)) {
        print(err, QStringLiteral("ornivex: cannot write to folder %1: %2\n")
                       .arg(options.saveFolder, QString::fromLocal8Bit(std::strerror(reason))));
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
    host.setQuiet(c.quiet);
    engine::RunContext run{state, sessionOptions.shared(), list, host, network};
    run.recordPath = recordPath(options, executablePath);
    if (!c.list.isEmpty() && c.list != u"-")
        run.protectedPaths << c.list;
    if (c.report)
        run.protectedPaths << *c.report;
    quint32 elapsedMs = 0;
    {
        // On a terminal, a live line of the run's progress under the lines that ended.
        std::optional<TerminalProgress> progress;
        if (!c.quiet && TerminalProgress::IsTerminal(err))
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
            // Only the mistake: the whole usage would push it off the screen.
            print(err, QStringLiteral("ornivex: ") + error + QStringLiteral("\nTry 'ornivex --help'.\n"));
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
