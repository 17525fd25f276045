/*
 * Adds one "/" where it is missing, or drops just one: "a//" becomes "a/".
 */
#include "text/slash.h"

namespace ornivex::text {

QString WithTrailingSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString WithoutTrailingSlash(QStringView text) {
    return (text.endsWith(u'/') ? text.chopped(1) : text).toString();
}

} // namespace ornivex::text
