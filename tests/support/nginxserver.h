#pragma once

// nginx on 127.0.0.1, serving a folder over HTTPS with HTTP/2 (offered by ALPN, as servers on the web
// do), with the test CA's certificate. Its log tells, for each request, which connection carried it and
// over which protocol. Tests skip when nginx is not installed.

#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace ornivex::test {

class NginxServer {
public:
    struct Served {
        std::string connection; // nginx's serial number of the connection
        std::string protocol;   // "HTTP/2.0", "HTTP/1.1"
        std::string target;
        int status = 0;
    };

    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    static bool Installed();
    // Whether it answers; why not, when it does not.
    bool running() const { return m_pid > 0; }
    const std::string& failure() const { return m_failure; }

    // The folder it serves.
    QString root() const;
    std::string url(const std::string& path) const;
    // The requests served so far, in the order logged.
    std::vector<Served> served() const;

private:
    QTemporaryDir m_dir;
    int m_port = 0;
    int m_pid = -1;
    std::string m_failure;
};

} // namespace ornivex::test
