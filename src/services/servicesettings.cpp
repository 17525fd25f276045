/*
 * Puts together the services' addresses and the maker's pages from constants set at build time;
 * the settings can replace only the services' host.
 */
#include "services/servicesettings.h"

#include "makerconfig.h"

namespace ornivex::services {

namespace {

QString host(const ServiceSettings& settings) {
    return settings.host.isEmpty() ? QStringLiteral(ORNIVEX_MAKER_SERVICE_HOST) : settings.host;
}

} // namespace

QString UpdateServiceEndpoint(const ServiceSettings& settings) {
    return host(settings) + QStringLiteral("/php/check2.php");
}

QString FeedbackServiceEndpoint(const ServiceSettings& settings) {
    return host(settings) + QStringLiteral("/php/feedback.php");
}

QString MakerHomePage() {
    return QStringLiteral(ORNIVEX_MAKER_HOME_PAGE);
}

QString AcknowledgementsPage() {
    return QStringLiteral(ORNIVEX_ACKNOWLEDGEMENTS_PAGE);
}

QString UninstallHelpPage() {
    return QStringLiteral(ORNIVEX_UNINSTALL_HELP_PAGE);
}

} // namespace ornivex::services
