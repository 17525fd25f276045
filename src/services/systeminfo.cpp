/*
 * Turns what Qt reports about the running system and a locale into short texts. OsDescription
 * gathers the product, kernel and processor names and hands them to FormatOsDescription, whose
 * result depends on its arguments alone. UserLocaleName works apart from both.
 */
#include "services/systeminfo.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace ornivex::services {

QString FormatOsDescription(const QString& productName, const QString& kernelVersion,
                            const QString& cpuArchitecture) {
    QString product = productName.simplified();
    if (product.isEmpty())
        product = QStringLiteral("Linux");
    // Anchored at the start, with the third number optional: "6.8.0-45-generic" gives 6, 8 and 0,
    // "6.8" gives build 0, and a release that does not begin with two numbers gives 0 for all
    // three.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(kernelVersion);
    auto number = [&](int group) {
        return m.hasMatch() && !m.captured(group).isEmpty() ? m.captured(group).toUInt() : 0u;
    };
    // s390x is a 64-bit processor whose name does not say so.
    const bool wide = cpuArchitecture.contains(QStringLiteral("64")) || cpuArchitecture == u"s390x";
    return QStringLiteral("%1 (Version %2.%3, Build %4, %5-bit Edition)")
        .arg(product)
        .arg(number(1))
        .arg(number(2))
        .arg(number(3))
        .arg(wide ? 64 : 32);
}

QString OsDescription() {
    const QString product =
        QSysInfo::productType() == u"unknown" ? QStringLiteral("Linux") : QSysInfo::prettyProductName();
    return FormatOsDescription(product, QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
}

QString UserLocaleName(const QLocale& locale) {
    // Has to come before the next test: the C locale has no territory and would end as "xx".
    if (locale.language() == QLocale::C)
        return QStringLiteral("en-US");
    if (locale.language() == QLocale::AnyLanguage || locale.territory() == QLocale::AnyTerritory)
        return QStringLiteral("xx");
    const QString language = QLocale::languageToCode(locale.language());
    const QString territory = QLocale::territoryToCode(locale.territory());
    if (language.isEmpty() || territory.isEmpty())
        return QStringLiteral("xx");
    return language + u'-' + territory;
}

} // namespace ornivex::services
