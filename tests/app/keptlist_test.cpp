#include "app/fileerror.h"
#include "app/keptlist.h"
#include "tempdir.h"

#include <QDir>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace ornivex::app;
using ornivex::test::TempDir;

namespace {

const QString kLines = QStringLiteral("http://a.example/caf\u00e9.zip\nhttp://b.example/\u4e2d.bin\n");

QByteArray Encoded(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding);
    return encoder(text);
}

class KeptListTest : public ::testing::Test {
protected:
    QByteArray file() const { return m_dir.read("list.txt"); }

    TempDir m_dir;
    KeptList m_list{m_dir.file("list.txt")};
};

} // namespace

TEST_F(KeptListTest, NoFileKeepsSampleAndWritesNothing) {
    EXPECT_EQ(m_list.Restore(), std::nullopt);
    EXPECT_EQ(m_list.encoding(), ListEncoding::Ansi);
    EXPECT_TRUE(m_dir.entries().isEmpty());
}

TEST_F(KeptListTest, UnreadableFileIsIgnored) {
    QDir().mkdir(m_dir.file("list.txt"));
    EXPECT_EQ(m_list.Restore(), std::nullopt);
}

TEST_F(KeptListTest, EmptyFileGivesEmptyList) {
    m_dir.write("list.txt", "");
    EXPECT_EQ(m_list.Restore(), QString());
    m_dir.write("list.txt", "\xEF\xBB\xBF");
    EXPECT_EQ(m_list.Restore(), QString());
    EXPECT_EQ(m_list.encoding(), ListEncoding::Utf8);
}

TEST_F(KeptListTest, EncodingIsDetectedOnRestoreAndKeptOnEveryWrite) {
    struct Case {
        QByteArray mark;
        QStringConverter::Encoding encoding;
        ListEncoding expected;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF", QStringConverter::Utf8, ListEncoding::Utf8},
        {"\xFF\xFE", QStringConverter::Utf16LE, ListEncoding::Utf16LE},
        {"\xFE\xFF", QStringConverter::Utf16BE, ListEncoding::Utf16BE},
        {"", QStringConverter::System, ListEncoding::Ansi},
    };
    QString crlf = kLines;
    crlf.replace("\n", "\r\n");
    for (const Case& c : cases) {
        m_dir.write("list.txt", c.mark + Encoded(c.encoding, crlf));
        KeptList list(m_dir.file("list.txt"));
        EXPECT_EQ(list.Restore(), kLines);
        EXPECT_EQ(list.encoding(), c.expected);

        list.Keep(kLines + "x");
        EXPECT_EQ(file(), c.mark + Encoded(c.encoding, crlf + "x\r\n"));
        list.Keep(QString(1000, u'\n'));
        EXPECT_EQ(file(), c.mark + Encoded(c.encoding, QString(1000, u'\n').replace("\n", "\r\n")));
        list.Keep(QString());
        EXPECT_EQ(file(), c.mark);
    }
}

TEST_F(KeptListTest, EveryLineIsFollowedByCrLf) {
    struct Case {
        QString editor;
        QByteArray file;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\n", "a\r\n"},
        {"a\n\n", "a\r\n\r\n"},
        {"\n", "\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\rc\n", "a\r\nb\r\nc\r\n"},
        {"a\r", "a\r\n"},
        {"  spaced  \n\n\nx", "  spaced  \r\n\r\n\r\nx\r\n"},
    };
    for (const Case& c : cases) {
        m_list.Keep(c.editor);
        EXPECT_EQ(file(), c.file) << c.editor.toStdString();
    }
    m_list.Keep(QStringList{"a", ""});
    EXPECT_EQ(file(), "a\r\n\r\n");
    m_list.Keep(QStringList{});
    EXPECT_EQ(file(), "");
    EXPECT_EQ(m_dir.entries(), QStringList{"list.txt"});
}

TEST_F(KeptListTest, RestoredTextEndsEveryLineWithABreak) {
    m_dir.write("list.txt", "a\r\nb\nc\rd");
    EXPECT_EQ(m_list.Restore(), "a\nb\nc\nd\n");
}

TEST_F(KeptListTest, UnwritableFileRaisesAndChangesNothing) {
    KeptList list(m_dir.file("gone/list.txt"));
    try {
        list.Keep(QStringLiteral("a"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(
            error.message().startsWith("Cannot create file \"" + m_dir.file("gone/list.txt") + "\". "))
            << error.what();
    }
    EXPECT_EQ(list.encoding(), ListEncoding::Ansi);
}

// A locale whose encoding cannot hold every character: list.txt switches to UTF-8 with its mark rather
// than lose one.
TEST_F(KeptListTest, SingleByteLocaleKeepsEveryCharacter) {
    m_dir.write("list.txt", "caf\xE9\r\n");
    KeptList list(m_dir.file("list.txt"), QStringConverter::Latin1);
    EXPECT_EQ(list.Restore(), "caf\u00e9\n");
    list.Keep(QStringLiteral("caf\u00e9\nx"));
    EXPECT_EQ(file(), "caf\xE9\r\nx\r\n");
    EXPECT_EQ(list.encoding(), ListEncoding::Ansi);

    list.Keep(QStringLiteral("caf\u00e9\n\u4e2d"));
    EXPECT_EQ(file(), "\xEF\xBB\xBF"
                      "caf\xC3\xA9\r\n\xE4\xB8\xAD\r\n");
    EXPECT_EQ(list.encoding(), ListEncoding::Utf8);
    list.Keep(QStringLiteral("caf\u00e9"));
    EXPECT_EQ(file(), "\xEF\xBB\xBF"
                      "caf\xC3\xA9\r\n");
}

// On a UTF-8 locale a file in another single-byte encoding is read byte for byte instead of turning its
// characters into replacement marks on the next write.
TEST_F(KeptListTest, InvalidUtf8IsReadAsWindows1252) {
    m_dir.write("list.txt", "caf\xE9\x80\r\n");
    KeptList list(m_dir.file("list.txt"), QStringConverter::Utf8);
    EXPECT_EQ(list.Restore(), "caf\u00e9\u20ac\n");
    list.Keep(*KeptList(m_dir.file("list.txt"), QStringConverter::Utf8).Restore());
    EXPECT_EQ(file(), "caf\xC3\xA9\xE2\x82\xAC\r\n");
}
