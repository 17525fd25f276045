// What the requests say about the system: the machine identifier, the system's description, the locale;
// and where license.txt is found.

#include "makerconfig.h"
#include "qtprinters.h"
#include "services/licensefile.h"
#include "services/machineguid.h"
#include "services/systeminfo.h"
#include "tempdir.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ornivex::test {
namespace {

// The candidate files are tried in order, and one that is missing or holds no full id is passed
// over. With "second" behind a missing file the result is the identifier for "second" alone, so a
// candidate that was skipped leaves no trace in the hash.
TEST(MachineGuidTest, TheIdentifierIsAnHmacOfTheMachineIdShapedAsAGuid) {
    TempDir dir;
    dir.write(QStringLiteral("first"), "0123456789abcdef0123456789abcde\n"); // one digit short
    dir.write(QStringLiteral("second"), "0123456789abcdef0123456789abcdef\n");
    dir.write(QStringLiteral("third"), "fedcba9876543210fedcba9876543210\n");
    const QString missing = dir.file(QStringLiteral("missing"));
    // Worked out on their own: HMAC-SHA-256 keyed with the 16 bytes of each id over the program's constant.
    EXPECT_EQ(services::ReadMachineGuid({missing, dir.file(QStringLiteral("second"))}),
              QStringLiteral("98a24fad-c05c-9e24-36c8-f5b1b13d0160"));
    EXPECT_EQ(services::ReadMachineGuid({dir.file(QStringLiteral("third"))}),
              QStringLiteral("b009842c-6007-1a69-561a-c5275661c579"));
    // The 31 digits in "first" are not padded to 32. The file counts as no id, and with nothing
    // left in the list the result is empty.
    EXPECT_EQ(services::ReadMachineGuid({dir.file(QStringLiteral("first")), missing}), QString());
    EXPECT_EQ(services::ReadMachineGuid({missing}), QString());

    // Without arguments the host's own id is read. A host may have none, so an empty result
    // passes; otherwise just the 8-4-4-4-12 shape can be checked, since the value differs from
    // machine to machine.
    const QString own = services::ReadMachineGuid();
    if (!own.isEmpty()) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"))
                        .match(own)
                        .hasMatch());
    }
}

TEST(OsDescriptionTest, OneLineInTheShapeOfTheRequestField) {
    // The release is cut into major, minor and build, and what follows the third number is
    // dropped: "6.1.0-18-amd64" gives 6.1 and build 0, not 18.
    EXPECT_EQ(services::FormatOsDescription(QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                                            QStringLiteral("6.1.0-18-amd64"), QStringLiteral("x86_64")),
              QStringLiteral("Debian GNU/Linux 12 (bookworm) (Version 6.1, Build 0, 64-bit Edition)"));
    // The line break inside the name must become a space, because the description has to stay on
    // one line.
    EXPECT_EQ(services::FormatOsDescription(QStringLiteral("Some\nDistro"), QStringLiteral("5.15.133"),
                                            QStringLiteral("i386")),
              QStringLiteral("Some Distro (Version 5.15, Build 133, 32-bit Edition)"));
    // An empty name falls back to "Linux", and a release without numbers gives zeros instead of an
    // error.
    EXPECT_EQ(services::FormatOsDescription(QString(), QStringLiteral("odd"), QStringLiteral("arm64")),
              QStringLiteral("Linux (Version 0.0, Build 0, 64-bit Edition)"));
    const QString own = services::OsDescription();
    EXPECT_FALSE(own.contains(u'\n'));
    EXPECT_TRUE(own.endsWith(QStringLiteral("-bit Edition)")));
}

TEST(UserLocaleNameTest, LanguageAndCountryCodes) {
    EXPECT_EQ(services::UserLocaleName(QLocale(QStringLiteral("en_US"))), QStringLiteral("en-US"));
    EXPECT_EQ(services::UserLocaleName(QLocale(QStringLiteral("de_AT"))), QStringLiteral("de-AT"));
    EXPECT_EQ(services::UserLocaleName(QLocale(QStringLiteral("pt_BR"))), QStringLiteral("pt-BR"));
    // The C locale names no country, so a fixed en-US stands in for it.
    EXPECT_EQ(services::UserLocaleName(QLocale::c()), QStringLiteral("en-US"));
    // With neither language nor territory given, just the length of the "xx-XX" form is required,
    // not a particular locale.
    EXPECT_EQ(services::UserLocaleName(QLocale(QLocale::AnyLanguage, QLocale::AnyTerritory)).size(), 5);
}

TEST(LicenseFileTest, BesideTheProgramFirstThenTheInstalledDataFolder) {
    TempDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    const QString program = prefix.file(QStringLiteral("bin/ornivex"));
    EXPECT_EQ(services::FindLicenseFile(program), QString());

    // The macro is a relative path joined into the literal at compile time. Cleaning the path
    // matters because the result is compared as text further down.
    const QString installed =
        QDir::cleanPath(prefix.file(QStringLiteral("bin/" ORNIVEX_DATA_FROM_PROGRAM "/license.txt")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).path()));
    prefix.write(QDir(prefix.path()).relativeFilePath(installed), "terms");
    EXPECT_TRUE(installed.startsWith(prefix.path() + QStringLiteral("/share/ornivex/")));
    EXPECT_EQ(services::FindLicenseFile(program), installed);

    // The installed copy is still in place here, so this shows precedence and not merely a second
    // place to look.
    prefix.write(QStringLiteral("bin/license.txt"), "terms");
    EXPECT_EQ(services::FindLicenseFile(program), prefix.file(QStringLiteral("bin/license.txt")));
}

} // namespace
} // namespace ornivex::test
