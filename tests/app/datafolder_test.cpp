/*
 * Checks which folder ResolveDataFolder picks for the program's data: the one beside the
 * executable or a per-user one named after company and product. The fixture supplies a temporary
 * folder that stands for the program's own and a random company name, so the per-user path starts
 * out missing and can be deleted whole afterwards. The tests put a chk.tmp, a missing folder,
 * permissions or installed data in the way and compare the returned path, which ends in a slash
 * either way. The last test calls FolderIsWritable directly.
 */
#include "app/datafolder.h"
#include "makerconfig.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ornivex::app;
using ornivex::test::TempDir;

namespace {

// The per-user fallback lives under the test-mode data folder, with a company name of its own per test.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QStandardPaths::isTestModeEnabled());
        m_base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // The random part keeps runs apart: a company folder left by one run cannot upset the
        // exists() checks of another.
        m_company = QStringLiteral("OrnivexTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void TearDown() override { QDir(m_base + u'/' + m_company).removeRecursively(); }

    QString perUserFolder() const { return m_base + u'/' + m_company + QStringLiteral("/Product/"); }
    QString resolve(const QString& executablePath) const {
        return ResolveDataFolder(executablePath, m_company, QStringLiteral("Product"));
    }

    TempDir m_dir;
    QString m_base;
    QString m_company;
};

} // namespace

TEST_F(DataFolderTest, WritableProgramFolderIsUsedAndLeftClean) {
    // The executable itself is never created; only the folder in its path matters here.
    EXPECT_EQ(resolve(m_dir.file("ornivex")), m_dir.path() + u'/');
    EXPECT_TRUE(m_dir.entries().isEmpty());
    // The per-user folder is not made when the program's own folder will do.
    EXPECT_FALSE(QDir(m_base + u'/' + m_company).exists());
}

TEST_F(DataFolderTest, ExistingCheckFileSendsToPerUserFolderCreatedLevelByLevel) {
    // The write test uses this same file name. A file already there makes the folder count as not
    // writable, so that its contents are neither replaced nor deleted.
    m_dir.write("chk.tmp", "someone else's");
    // With the company folder missing too, both it and Product have to be created.
    ASSERT_FALSE(QDir(m_base + u'/' + m_company).exists());

    EXPECT_EQ(resolve(m_dir.file("ornivex")), perUserFolder());
    EXPECT_TRUE(QDir(perUserFolder()).exists());
    EXPECT_EQ(m_dir.read("chk.tmp"), "someone else's");
    // Existing folders are fine the second time.
    EXPECT_EQ(resolve(m_dir.file("ornivex")), perUserFolder());
}

TEST_F(DataFolderTest, MissingProgramFolderSendsToPerUserFolder) {
    EXPECT_EQ(resolve(m_dir.file("gone/ornivex")), perUserFolder());
    EXPECT_TRUE(QDir(perUserFolder()).exists());
}

TEST_F(DataFolderTest, ReadOnlyProgramFolderSendsToPerUserFolder) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = m_dir.file("ro");
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Runs on every way out of the test body, before the fixture's m_dir is destroyed.
    auto restore = qScopeGuard(
        [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    EXPECT_EQ(resolve(folder + QStringLiteral("/ornivex")), perUserFolder());
}

// Where the program lies decides: beside itself only when run from a folder of its own, never where an
// installation put it, even when that folder can be written (as root, /usr/bin can).
TEST_F(DataFolderTest, InstalledProgramNeverWritesBesideItself) {
    struct Case {
        const char* name;
        const char* program; // under the temporary folder unless absolute; its folder is made
        // A further path to make under the temporary folder before resolving, or null for none.
        const char* alsoMade;
        bool checkFileThere; // someone else's chk.tmp beside the program
        bool beside;
    };
    const Case cases[] = {
        {"build folder", "build/src/ornivex", nullptr, false, true},
        {"portable copy", "Ornivex/ornivex", nullptr, false, true},
        {"portable copy in a bin folder", "tools/bin/ornivex", nullptr, false, true},
        {"installed under a prefix", "prefix/bin/ornivex", "prefix/bin/" ORNIVEX_DATA_FROM_PROGRAM, false,
         false},
        {"system folder of programs", "/usr/bin/ornivex", nullptr, false, false},
        {"folder that fails the write test", "taken/ornivex", nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.program);
        // An absolute program path is taken as it is, and nothing is created for it.
        const QString program = name.startsWith(u'/') ? name : m_dir.file(name);
        const QString besideProgram = QFileInfo(program).absolutePath();
        if (!name.startsWith(u'/')) {
            ASSERT_TRUE(QDir().mkpath(besideProgram));
        }
        if (c.alsoMade) {
            ASSERT_TRUE(QDir().mkpath(QDir::cleanPath(m_dir.file(QString::fromLatin1(c.alsoMade)))));
        }
        if (c.checkFileThere) {
            // Opening for writing creates the file; the temporary QFile closes it at once and
            // leaves it on disk.
            ASSERT_TRUE(QFile(besideProgram + QStringLiteral("/chk.tmp")).open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(resolve(program), c.beside ? besideProgram + u'/' : perUserFolder());
    }
}

TEST_F(DataFolderTest, WriteTest) {
    EXPECT_TRUE(FolderIsWritable(m_dir.path()));
    EXPECT_TRUE(FolderIsWritable(m_dir.path() + u'/'));
    EXPECT_FALSE(FolderIsWritable(m_dir.file("missing")));
    // An empty file is enough: its presence decides, not its contents.
    m_dir.write("chk.tmp", "");
    EXPECT_FALSE(FolderIsWritable(m_dir.path()));
}
