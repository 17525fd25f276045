// "ornivex --download LIST ...": in process for its output and report, and the real program with no
// display for its exit codes.

#include "app/commandline.h"
#include "tempdir.h"
#include "testserver.h"

#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>

using namespace ornivex;
using namespace ornivex::test;

namespace {

struct Captured {
    int code = -1;
    QString out, err;
};

Captured runIn(const QStringList& arguments) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Captured c;
    c.code = app::RunCommandLine(arguments, QStringLiteral(ORNIVEX_EXECUTABLE), out, err);
    for (auto [file, text] : {std::pair{out, &c.out}, std::pair{err, &c.err}}) {
        std::rewind(file);
        QByteArray bytes;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;)
            bytes.append(buf, qsizetype(n));
        *text = QString::fromUtf8(bytes);
        std::fclose(file);
    }
    return c;
}

class CommandLineRun : public ::testing::Test {
protected:
    CommandLineRun() {
        server.route("/ok/", [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
        server.route("/gone", [](const Request&, Connection& c) { c.respond("HTTP/1.1 404 Not Found", ""); });
    }
    QString url(const std::string& path) { return QString::fromStdString(server.url(path)); }

    TestServer server;
    TempDir folder;
    TempDir files;
};

TEST_F(CommandLineRun, DownloadsEveryLineAndReportsEachOne) {
    files.write("list.txt",
                (url("/ok/a.txt") + "\r\n\r\n" + url("/gone") + "\r\n" + url("/ok/b.txt")).toUtf8());
    const Captured c = runIn({"--download", files.file("list.txt"), "--folder", folder.path(), "--parallel",
                              "--report", files.file("report.csv")});

    EXPECT_EQ(c.code, 1) << c.err.toStdString();
    EXPECT_EQ(folder.entries(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(folder.read("a.txt"), "/ok/a.txt");
    EXPECT_TRUE(c.err.contains("downloaded " + url("/ok/a.txt") + " -> " + folder.file("a.txt")))
        << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("failed " + url("/gone") + ": HTTP/1.1 404 Not Found")) << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("2 downloaded, 1 failed, ")) << c.err.toStdString();
    const QList<QByteArray> report = files.read("report.csv").split('\n');
    ASSERT_EQ(report.size(), 5); // header, three lines, the final line break
    EXPECT_TRUE(report[2].startsWith("3," + url("/gone").toUtf8() + ",,failed,404,"))
        << report[2].toStdString();

    // Every line downloaded: 0.
    files.write("good.txt", url("/ok/c.txt").toUtf8());
    EXPECT_EQ(runIn({"--download", files.file("good.txt"), "--folder", folder.path()}).code, 0);
}

TEST_F(CommandLineRun, UsageErrorsAndHelp) {
    const struct {
        QStringList arguments;
        int code;
        const char* says;
    } cases[] = {
        {{"--folder", "/tmp"}, 2, "--download LIST is missing"},
        {{"--download"}, 2, "--download needs a value"},
        {{"--download", "x", "--frobnicate"}, 2, "unknown argument: --frobnicate"},
        {{"--download", "/nonexistent/list.txt"}, 2, "cannot read /nonexistent/list.txt"},
        {{"--help"}, 0, "usage: ornivex --download LIST"},
        {{"--version"}, 0, "Ornivex 3.3.0.0"},
    };
    for (const auto& t : cases) {
        const Captured c = runIn(t.arguments);
        EXPECT_EQ(c.code, t.code) << t.arguments.join(' ').toStdString();
        EXPECT_TRUE((c.out + c.err).contains(QString::fromLatin1(t.says))) << (c.out + c.err).toStdString();
    }
}

TEST_F(CommandLineRun, TheProgramRunsItWithoutADisplay) {
    files.write("list.txt", (url("/ok/x.bin") + "\n" + url("/gone")).toUtf8());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("HOME", folder.path()); // nothing of the user's may be read or written
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(ORNIVEX_EXECUTABLE), {"--download", "-", "--retry"});
    ASSERT_TRUE(program.waitForStarted());
    program.write(files.read("list.txt"));
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1) << program.readAllStandardError().toStdString();
    EXPECT_EQ(folder.read("x.bin"), "/ok/x.bin");
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/.local/share/KESTRAL/Ornivex/settings.ini"));
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/.local/share/KESTRAL/Ornivex/list.txt"));
}

} // namespace
