/*
 * Starts a private nginx process for one test and stops it again. The constructor writes a
 * configuration into a temporary folder, forks, runs nginx in the foreground and waits until the
 * port accepts connections. The process id is the shared state: it is positive while there is a
 * child to stop, and the destructor acts only then. What nginx served is read back from its access
 * log, whose format is set in that same configuration.
 */
#include "nginxserver.h"

#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ornivex::test {

namespace {

QString nginxPath() {
    // The search path of an ordinary user often lacks /usr/sbin, so that folder is tried second.
    QString path = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    return path;
}

// Binding to port 0 makes the kernel choose an unused port, which getsockname then reports. The
// result is 0 when either call fails.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool answers(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

} // namespace

bool NginxServer::Installed() {
    return !nginxPath().isEmpty();
}

NginxServer::NginxServer() {
    const QString program = nginxPath();
    if (program.isEmpty()) {
        m_failure = "nginx is not installed";
        return;
    }
    // The configuration names both folders, so they are made before nginx starts.
    QDir(m_dir.path()).mkpath(QStringLiteral("root"));
    QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
    const std::string dir = m_dir.path().toStdString();
    const TestCa& ca = TestCa::instance();
    m_port = freePort();
    {
        std::ofstream conf(dir + "/nginx.conf");
        // Running as root, the workers would become nobody, who cannot read the test's private folder.
        if (::geteuid() == 0)
            conf << "user root;\n";
        conf << "worker_processes 1;\npid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log;\n"
             << "events { worker_connections 256; }\n"
             << "http {\n"
             << "  log_format served '$connection $server_protocol $status $request_uri';\n"
             << "  access_log " << dir << "/served.log served;\n"
             << "  client_body_temp_path " << dir << "/tmp; proxy_temp_path " << dir << "/tmp;\n"
             << "  fastcgi_temp_path " << dir << "/tmp; uwsgi_temp_path " << dir << "/tmp;\n"
             << "  scgi_temp_path " << dir << "/tmp;\n"
             << "  server {\n"
             << "    listen 127.0.0.1:" << m_port << " ssl http2;\n"
             << "    ssl_certificate " << ca.serverCert << ";\n    ssl_certificate_key " << ca.serverKey
             << ";\n"
             << "    root " << dir << "/root;\n    keepalive_requests 100000;\n"
             << "  }\n}\n";
    }
    // These strings are built before the fork, so the child only has to call execl with ready
    // pointers.
    const QByteArray path = QFile::encodeName(program);
    const std::string prefix = dir + "/";
    const std::string config = dir + "/nginx.conf";
    const pid_t pid = ::fork();
    // With "daemon off" nginx stays in the forked process, so the pid kept here is the one to
    // signal and wait for. If execl fails, _exit ends the child without running the parent's exit
    // handlers.
    if (pid == 0) {
        ::execl(path.constData(), "nginx", "-p", prefix.c_str(), "-c", config.c_str(), "-g", "daemon off;",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    m_pid = pid;
    // Up to 200 tries 10 ms apart, so about two seconds in all.
    for (int i = 0; i < 200 && !answers(m_port); ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            // waitpid has already reaped the child, so the pid must not be signalled or waited for
            // later.
            m_pid = -1;
            std::ifstream log(dir + "/error.log");
            std::stringstream text;
            text << log.rdbuf();
            m_failure = "nginx did not start: " + text.str();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// SIGQUIT asks nginx to finish its open requests. Waiting for the exit reaps the child, and the
// temporary folder, a member, is removed only after this body ends.
NginxServer::~NginxServer() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGQUIT);
    ::waitpid(m_pid, nullptr, 0);
}

QString NginxServer::root() const {
    return m_dir.filePath(QStringLiteral("root"));
}

std::string NginxServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<NginxServer::Served> NginxServer::served() const {
    std::vector<Served> all;
    std::ifstream log(m_dir.filePath(QStringLiteral("served.log")).toStdString());
    Served s;
    // The fields are read in the order of the log_format line, split at white space, so the two
    // must change together. A missing log gives an empty list.
    while (log >> s.connection >> s.protocol >> s.status >> s.target)
        all.push_back(s);
    return all;
}

} // namespace ornivex::test
