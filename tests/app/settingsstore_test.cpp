/*
 * Runs a settings store against a real file in a temporary folder and compares either the values
 * read back or the exact bytes of the file. Reading has to cope with files edited by hand, while
 * writing changes the line of its own key and leaves the rest as it was. A write that is refused
 * throws FileError and keeps the old content. The fixture's store starts with no file behind it,
 * so a test that needs one creates it first, through the folder or through the store.
 */
#include "app/fileerror.h"
#include "app/settingsstore.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ornivex::app;
using ornivex::test::TempDir;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // Must stay declared before m_store, whose initializer asks it for the path. Members are
    // destroyed in reverse order, so the folder also outlives the store.
    TempDir m_dir;
    SettingsStore m_store{m_dir.file("settings.ini")};
};

} // namespace

TEST_F(SettingsStoreTest, MissingFileGivesDefaultsAndFirstWriteCreatesSection) {
    EXPECT_EQ(m_store.ReadSetting("FullURL", "OFF"), "OFF");
    EXPECT_FALSE(m_dir.exists("settings.ini"));

    m_store.WriteSetting("SaveLocation", "/home/u/Desktop/");
    EXPECT_EQ(m_dir.read("settings.ini"), "[Settings]\nSaveLocation=/home/u/Desktop/\n");
    // A new key goes below the section's last line, while the second SaveLocation is rewritten
    // where it stands. That is why SaveLocation still comes first in the expected file.
    m_store.WriteSetting("FullURL", "ON");
    m_store.WriteSetting("SaveLocation", "/srv/");
    EXPECT_EQ(m_dir.read("settings.ini"), "[Settings]\nSaveLocation=/srv/\nFullURL=ON\n");
    EXPECT_EQ(m_store.ReadSetting("FullURL", "OFF"), "ON");
    EXPECT_EQ(m_store.ReadSetting("Overwrite", "ON"), "ON");
}

TEST_F(SettingsStoreTest, OtherSectionsUnknownKeysAndLayoutAreKept) {
    // The same key stands in an earlier section, lines end in CRLF, a blank line closes the
    // section and the last line has no break. Each of these has to survive both writes.
    const QByteArray before = "; written by hand\r\n"
                              "[Other]\r\n"
                              "FullURL=kept\r\n"
                              "[Settings]\r\n"
                              "Unknown = 1\r\n"
                              "FullURL=OFF\r\n"
                              "\r\n"
                              "[Tail]\r\n"
                              "k=v";
    m_dir.write("settings.ini", before);
    m_store.WriteSetting("FullURL", "ON");
    // The section has no such key yet. Its line goes in after the last key and before the blank
    // line that sets off [Tail], with the CRLF that the file uses.
    m_store.WriteSetting("Overwrite", "OFF");
    EXPECT_EQ(m_dir.read("settings.ini"), "; written by hand\r\n"
                                          "[Other]\r\n"
                                          "FullURL=kept\r\n"
                                          "[Settings]\r\n"
                                          "Unknown = 1\r\n"
                                          "FullURL=ON\r\n"
                                          "Overwrite=OFF\r\n"
                                          "\r\n"
                                          "[Tail]\r\n"
                                          "k=v");
    EXPECT_EQ(m_store.ReadSetting("FullURL", ""), "ON");
    // The key k exists, but in [Tail], so the caller's default comes back.
    EXPECT_EQ(m_store.ReadSetting("k", "none"), "none");

    // A file without the section gets it at its end.
    m_dir.write("settings.ini", "[Other]\nk=v");
    m_store.WriteSetting("ShowSettings", "1");
    // The last line had no break, so one is added before the header; without it the file would
    // hold "k=v[Settings]" and the section would not exist.
    EXPECT_EQ(m_dir.read("settings.ini"), "[Other]\nk=v\n[Settings]\nShowSettings=1\n");
}

TEST_F(SettingsStoreTest, ReadsFilesWrittenByOtherHands) {
    struct Case {
        QByteArray file;
        QString expected;
    };
    // One matching pair of quotes is taken off and the blanks inside it are kept, but a lone
    // opening quote belongs to the value. The first "=" splits the line, so "a=b" survives as a
    // value, and the first of two equal keys counts. "SaveLocation=" is present and empty, whereas
    // "SaveLocation" without "=" counts as missing and gives the default.
    const Case cases[] = {
        {"[Settings]\nSaveLocation=/a/\n", "/a/"},
        {"\xEF\xBB\xBF[Settings]\r\nSaveLocation=/a/\r\n", "/a/"},
        {"[settings]\nsavelocation=/a/\n", "/a/"},
        {"  [ Settings ]  \n  SaveLocation  =  /a/  \n", "/a/"},
        {"[Settings]\nSaveLocation=\"  /a/ \"\n", "  /a/ "},
        {"[Settings]\nSaveLocation='/a/'\n", "/a/"},
        {"[Settings]\nSaveLocation=\"/a/\n", "\"/a/"},
        {"[Settings]\nSaveLocation=\n", ""},
        {"[Settings]\nSaveLocation=a=b\n", "a=b"},
        {"[Settings]\nSaveLocation=first\nSaveLocation=second\n", "first"},
        {"[Settings]\nSaveLocation=/\xC3\xA9/\n", "/\u00e9/"},
        {"[Other]\nSaveLocation=/a/\n", "default"},
        {"[Settings]\n[Other]\nSaveLocation=/a/\n", "default"},
        {"SaveLocation=/a/\n[Settings]\n", "default"},
        {"[Settings]\nSaveLocation\n", "default"},
    };
    for (const Case& c : cases) {
        m_dir.write("settings.ini", c.file);
        // One store reads all the files in turn, so a value remembered from an earlier case would
        // show up here.
        EXPECT_EQ(m_store.ReadSetting("SaveLocation", "default"), c.expected) << c.file.toStdString();
    }
}

TEST_F(SettingsStoreTest, ValuesComeBackAsWritten) {
    // Several of these would change if written plainly, because the reader trims outer blanks and
    // strips a pair of quotes. The empty text has to come back empty and not as the default.
    const QString values[] = {"",
                              "/home/u/Downloads/",
                              "  spaced both ends  ",
                              "\"quoted\"",
                              "'single'",
                              "a = b",
                              "[Settings]",
                              "/home/u/\u00e9t\u00e9/\U0001F600/"};
    for (const QString& value : values) {
        m_store.WriteSetting("SaveLocation", value);
        EXPECT_EQ(m_store.ReadSetting("SaveLocation", "default"), value);
    }
    // A line break cannot live in one line; it must not start a line of its own either.
    m_store.WriteSetting("SaveLocation", "/a/\n[Settings]\r\nFullURL=ON");
    // Each CR and each LF turns into one blank, so the lone "\n" leaves one and "\r\n" leaves two.
    EXPECT_EQ(m_store.ReadSetting("SaveLocation", ""), "/a/ [Settings]  FullURL=ON");
    // Had the break been kept, the rest of the value would have become a FullURL line of its own
    // and this would read ON.
    EXPECT_EQ(m_store.ReadSetting("FullURL", "OFF"), "OFF");
}

TEST_F(SettingsStoreTest, ValuesAreReadBackCutTo2047Characters) {
    // The lengths lie on both sides of the limit: 2046 and 2047 come back whole, 2048 and 5000
    // come back as 2047.
    for (qsizetype length : {2046, 2047, 2048, 5000}) {
        m_store.WriteSetting("SaveLocation", QString(length, u'x'));
        EXPECT_EQ(m_store.ReadSetting("SaveLocation", "").size(), std::min<qsizetype>(length, 2047));
    }
    // A cut never leaves half of a character outside the basic plane.
    m_store.WriteSetting("SaveLocation", QString(2046, u'x') + QStringLiteral("\U0001F600"));
    // The last character takes two UTF-16 units, which makes 2048 in all. A plain cut at 2047
    // would keep its first half, so the whole character goes and 2046 remain.
    EXPECT_EQ(m_store.ReadSetting("SaveLocation", ""), QString(2046, u'x'));
}

TEST_F(SettingsStoreTest, RefusedWriteRaisesWithFullPathAndKeepsTheFile) {
    SettingsStore missingFolder(m_dir.file("gone/settings.ini"));
    try {
        missingFolder.WriteSetting("FullURL", "ON");
        // Without this line the test would pass when nothing is thrown, since the checks stand in
        // the catch block.
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + m_dir.file("gone/settings.ini"));
        EXPECT_STREQ(error.what(), error.message().toUtf8().constData());
    }

    // A folder where the file should be: nothing may be lost or replaced.
    QDir().mkdir(m_dir.file("settings.ini"));
    EXPECT_THROW(m_store.WriteSetting("FullURL", "ON"), FileError);
    EXPECT_EQ(m_store.ReadSetting("FullURL", "OFF"), "OFF");
}

// A file the user made read-only is not replaced behind their back, even though its folder would let a
// new file be renamed over it.
TEST_F(SettingsStoreTest, ReadOnlyFileRaisesAndKeepsItsContent) {
    m_store.WriteSetting("FullURL", "OFF");
    const QByteArray before = m_dir.read("settings.ini");
    QFile::setPermissions(m_dir.file("settings.ini"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    try {
        m_store.WriteSetting("FullURL", "ON");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + m_dir.file("settings.ini"));
    }
    EXPECT_EQ(m_dir.read("settings.ini"), before);
    // The refusal must not leave a half-finished replacement beside the file.
    EXPECT_EQ(m_dir.entries(), QStringList{"settings.ini"});
    EXPECT_EQ(QFile::permissions(m_dir.file("settings.ini")) & QFile::WriteOwner, 0);
}

TEST_F(SettingsStoreTest, RefusedWriteInReadOnlyFolderKeepsOldValue) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    m_store.WriteSetting("FullURL", "OFF");
    // Without the write bit no file can be created in the folder, while the execute bit still lets
    // settings.ini be opened for reading.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Gives the write bit back however the test ends, since the folder's contents cannot be
    // deleted without it.
    auto restore = qScopeGuard(
        [&] { QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    // The file itself is still writable, so the throw also shows that the store does not fall back
    // on overwriting it in place.
    EXPECT_THROW(m_store.WriteSetting("FullURL", "ON"), FileError);
    EXPECT_EQ(m_store.ReadSetting("FullURL", ""), "OFF");
}

TEST_F(SettingsStoreTest, ReplaceLeavesNoTemporaryFileAndKeepsPermissionsAndLinks) {
    m_store.WriteSetting("FullURL", "ON");
    // Narrower than the usual mode of a new file, so a replacement that did not take over the old
    // permissions would be readable by others.
    QFile::setPermissions(m_dir.file("settings.ini"), QFile::ReadOwner | QFile::WriteOwner);
    for (int i = 0; i < 20; ++i)
        m_store.WriteSetting("SaveLocation", QString::number(i));
    EXPECT_EQ(m_dir.entries(), QStringList{"settings.ini"});
    const QFile::Permissions permissions = QFile::permissions(m_dir.file("settings.ini"));
    EXPECT_TRUE(permissions.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(permissions.testFlag(QFile::ReadGroup) || permissions.testFlag(QFile::ReadOther));

    QDir().mkdir(m_dir.file("real"));
    QFile::rename(m_dir.file("settings.ini"), m_dir.file("real/settings.ini"));
    QFile::link(m_dir.file("real/settings.ini"), m_dir.file("settings.ini"));
    m_store.WriteSetting("FullURL", "OFF");
    EXPECT_TRUE(QFileInfo(m_dir.file("settings.ini")).isSymLink());
    // Reads the target directly. If the write had replaced the link with a plain file, the target
    // would still say ON.
    EXPECT_EQ(SettingsStore(m_dir.file("real/settings.ini")).ReadSetting("FullURL", ""), "OFF");
    EXPECT_EQ(QDir(m_dir.file("real")).entryList(QDir::Files), QStringList{"settings.ini"});
}

TEST_F(SettingsStoreTest, TwoInstancesSharingTheFileKeepEachOthersKeys) {
    // Both stores are open on one path and write in turn. Each write has to start from what the
    // file holds at that moment; one based on an earlier copy would drop the other's key.
    SettingsStore other(m_dir.file("settings.ini"));
    m_store.WriteSetting("FullURL", "ON");
    other.WriteSetting("Overwrite", "OFF");
    m_store.WriteSetting("DisplayErrors", "OFF");
    other.WriteSetting("FullURL", "OFF");
    // The other store wrote this key last, so the ON that m_store wrote itself must not come back.
    EXPECT_EQ(m_store.ReadSetting("FullURL", ""), "OFF");
    EXPECT_EQ(m_store.ReadSetting("Overwrite", ""), "OFF");
    EXPECT_EQ(other.ReadSetting("DisplayErrors", ""), "OFF");
}
