#pragma once

// The address handling of the grabber: plain text work on the fixed prefixes "http://" and "https://",
// the "/" and "." characters and "..". There is deliberately no URL parser here: no percent-decoding, no
// case folding of host names, no port handling; the results below are what the list receives.

#include <QString>
#include <QStringView>

namespace ornivex::grabber {

// The text after "http://" or "https://"; empty for anything else.
QString StripScheme(QStringView u);

// Scheme and host of an http or https address ("https://docs.example.org"), without a final "/";
// empty for anything else.
QString SiteRoot(QStringView u);

// Scheme and the last two dot-separated labels of the host ("https://example.org" for
// "https://docs.example.org/a"); empty for anything but http and https.
QString DomainRoot(QStringView u);

// The folder that relative values are resolved against: the base up to and including its last "/", or
// the site root and "/" when the base has no path; empty for anything but http and https.
QString BaseDir(QStringView b);

// Resolves a value that begins with ".." against a base, never climbing above the site root.
QString ResolveParent(QStringView v, QStringView b);

// Completes a typed start address: ".com" when it has no ".", then "http://" unless it begins with
// "http". Not trimmed.
QString NormalizeStartUrl(const QString& t);

} // namespace ornivex::grabber
