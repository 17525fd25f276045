#pragma once

// A save folder, an HTTP and an HTTPS test server with the same routes, and a run context wired to
// a recording host.

#include "engine/runcontext.h"
#include "recordinghost.h"
#include "tempdir.h"
#include "testserver.h"

#include <gtest/gtest.h>
#include <memory>

namespace ornivex::test {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture()
        : https(TestCa::instance().serverCert, TestCa::instance().serverKey), run{state, options, list, host,
                                                                                  network()} {
        engine::DownloadOptions o;
        o.saveFolder = dir.path();
        options.set(o);
    }

    static engine::NetworkSettings network() {
        engine::NetworkSettings n;
        n.caFile = QString::fromStdString(TestCa::instance().caFile);
        n.connectTimeoutSec = 5;
        n.stallTimeoutSec = 2;
        return n;
    }

    // Registers the handler on both servers.
    void route(const std::string& prefix, const Handler& handler) {
        http.route(prefix, handler);
        https.route(prefix, handler);
    }

    TempDir dir;
    TestServer http;
    TestServer https;
    RecordingHost host;
    engine::RunState state;
    engine::SharedOptions options;
    engine::UrlList list;
    engine::RunContext run;
};

} // namespace ornivex::test
