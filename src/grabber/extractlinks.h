#pragma once

#include <QString>
#include <QStringView>
#include <functional>

namespace ornivex::grabber {

// Receives one value found in a page, exactly as written there, with the base to resolve it against.
// Returns false to end the extraction early (STOP).
using LinkFound = std::function<bool(QStringView value, const QString& base)>;

// Pulls the quoted values of the attributes href, src and data-src and the contents of sitemap <loc>
// elements out of a page by substring scanning, not by parsing HTML. Two passes, for values in double and
// then in single quotes, each with the scans href, src, data-src and loc in that order; every scan starts
// from the whole page, so none misses a value of its kind. Markers must be written exactly: a blank
// before the attribute name and the quote right after "=" (letter case ignored for ASCII letters).
// An href value beginning with "mailto:" gets an empty base; every other value gets startUrl.
// Linear in the page's length: the page is lower-cased once.
void ExtractLinks(QStringView page, const QString& startUrl, const LinkFound& found);

} // namespace ornivex::grabber
