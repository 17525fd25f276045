#pragma once

#include "engine/proxysettings.h"

#include <QString>

namespace ornivex::services {

// How the maker's services are reached. The program uses the built-in host and the system's trust
// store; tests point the services at a local one with a CA of their own and shorter waits.
struct ServiceSettings {
    QString host;   // host[:port] without a scheme; empty: the built-in host
    QString caFile; // empty: the system's trust store
    int checkTimeoutMs = 10000;
    int feedbackTimeoutMs = 3000;
    engine::ProxySettings proxy; // the proxy the user chose for every fetch
};

// The services' addresses without a scheme: they are asked over https only.
QString UpdateServiceEndpoint(const ServiceSettings& settings);
QString FeedbackServiceEndpoint(const ServiceSettings& settings);

// The maker's pages opened in the browser.
QString MakerHomePage();
QString AcknowledgementsPage();
QString UninstallHelpPage();

} // namespace ornivex::services
