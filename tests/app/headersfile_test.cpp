/*
 * Checks how header rules are kept in headers.txt and how a Session takes them up. The first test
 * saves and loads through the free functions and watches the file's mode, since the rules can
 * carry secrets. The second opens a Session on a folder that already holds the file, then changes
 * the rules through the Session and looks at both files it writes.
 */
#include "app/fileerror.h"
#include "app/headersfile.h"
#include "app/session.h"
#include "tempdir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ornivex;
using namespace ornivex::test;

namespace {

mode_t modeOf(const QString& path) {
    // Zeroed, so that a failed stat gives mode 0 after the failure is recorded.
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Drops the file type bits and keeps the permissions, which leaves 0600 for an owner-only
    // file.
    return st.st_mode & 07777;
}

const engine::HeaderRules kRules({{"example.com", "Authorization", "Bearer secret"},
                                  {"*", "Referer", "https://r/"}});

TEST(HeadersFile, IsOwnerOnlyAndReadsBackTheSameRules) {
    TempDir dir;
    const QString path = app::HeadersPath(dir.path() + "/");
    QStringList refused;
    EXPECT_TRUE(app::LoadHeadersFile(path, refused).empty()); // none yet: no headers

    app::SaveHeadersFile(path, kRules);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(app::LoadHeadersFile(path, refused).rules(), kRules.rules());
    EXPECT_TRUE(refused.isEmpty());

    // A file that others could read becomes owner-only before the secrets go into it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    app::SaveHeadersFile(path, engine::HeaderRules());
    EXPECT_EQ(modeOf(path), 0600u);
    // Saving no rules empties the file but does not delete it.
    EXPECT_EQ(dir.read("headers.txt"), "");
}

TEST(HeadersFile, TheSessionLoadsItAndKeepsItOutOfSettings) {
    TempDir dir;
    const QString folder = dir.path() + "/";
    dir.write("headers.txt", "example.com Authorization: Bearer secret\nHost: refused\n");
    app::Session session(engine::NetworkSettings{});
    QStringList failures;
    session.open(folder, [&](std::exception_ptr e) {
        try {
            // Failures arrive as exception pointers; throwing them again is how the message is
            // reached.
            std::rethrow_exception(e);
        } catch (const app::FileError& error) {
            failures << error.message();
        }
    });
    ASSERT_TRUE(session.options().values().headers);
    EXPECT_EQ(session.options().values().headers->rules().size(), 1u);
    EXPECT_EQ(session.options().shared().snapshot().headers, session.options().values().headers);
    ASSERT_EQ(failures.size(), 1); // the refused line is named, once
    EXPECT_TRUE(failures[0].contains("line 2: ")) << failures[0].toStdString();

    session.setHeaders(kRules);
    session.options().setText(app::Option::CookiesFile, "/somewhere/cookies.txt");
    EXPECT_EQ(modeOf(folder + "headers.txt"), 0600u);
    EXPECT_FALSE(dir.read("settings.ini").contains("secret"));
    // Finding the option shows that settings.ini was written, so the missing secret above is not
    // due to an absent file.
    EXPECT_TRUE(dir.read("settings.ini").contains("CookiesFile=/somewhere/cookies.txt"));
    session.setHeaders(engine::HeaderRules());
    EXPECT_FALSE(session.options().shared().snapshot().headers); // no headers: exactly as before
}

} // namespace
