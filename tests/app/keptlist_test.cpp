#include "app/keptlist.h"
#include "app/listwriter.h"
#include "tempdir.h"
#include "text/linebreaks.h"

#include <QDir>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <mutex>

using namespace ornivex::app;
using ornivex::test::TempDir;

namespace {

const QString kLines = QStringLiteral("http://a.example/caf\u00e9.zip\nhttp://b.example/\u4e2d.bin\n");

QByteArray Encoded(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding);
    return encoder(text);
}

// As the main window writes list.txt (see ListMirror): the kept copy's contents go to a writer thread.
// The failure's message, if any.
QString Write(KeptList& list) {
    QString failure;
    {
        ListFileWriter writer(list.path(), [&](const QString& message) { failure = message; });
        writer.submit(list.TakeContents());
    } // written, and the writer's thread joined, when it goes
    return failure;
}

// The editor's whole text replaces the kept copy, which is written when that changed it.
QString Keep(KeptList& list, QStringView editorText) {
    list.Replace(0, list.blockCount(), ornivex::text::SplitLines(editorText));
    return list.unwritten() ? Write(list) : QString();
}

class KeptListTest : public ::testing::Test {
protected:
    QByteArray file() const { return m_dir.read("list.txt"); }

    TempDir m_dir;
    KeptList m_list{m_dir.file("list.txt")};
};

} // namespace

TEST_F(KeptListTest, NoFileKeepsTheSampleAndWritesNothingUntilItChanges) {
    EXPECT_EQ(m_list.Restore({"http://sample/1", "http://sample/2", ""}), std::nullopt);
    EXPECT_EQ(m_list.encoding(), ListEncoding::Ansi);
    EXPECT_FALSE(m_list.unwritten());
    EXPECT_TRUE(m_dir.entries().isEmpty());

    m_list.Replace(2, 1, {"x"});
    Write(m_list);
    EXPECT_EQ(file(), "http://sample/1\r\nhttp://sample/2\r\nx\r\n");
}

TEST_F(KeptListTest, UnreadableFileIsIgnored) {
    QDir().mkdir(m_dir.file("list.txt"));
    EXPECT_EQ(m_list.Restore(), std::nullopt);
}

TEST_F(KeptListTest, EmptyFileGivesEmptyList) {
    m_dir.write("list.txt", "");
    EXPECT_EQ(m_list.Restore(), QString());
    EXPECT_FALSE(m_list.unwritten());
    m_dir.write("list.txt", "\xEF\xBB\xBF");
    EXPECT_EQ(m_list.Restore(), QString());
    EXPECT_EQ(m_list.encoding(), ListEncoding::Utf8);
    EXPECT_FALSE(m_list.unwritten());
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
        {"", QStringConverter::Utf8, ListEncoding::Ansi},
    };
    QString crlf = kLines;
    crlf.replace("\n", "\r\n");
    for (const Case& c : cases) {
        m_dir.write("list.txt", c.mark + Encoded(c.encoding, crlf));
        KeptList list(m_dir.file("list.txt"), QStringConverter::Utf8);
        EXPECT_EQ(list.Restore(), kLines);
        EXPECT_EQ(list.encoding(), c.expected);
        EXPECT_FALSE(list.unwritten());

        Keep(list, kLines + "x");
        EXPECT_EQ(file(), c.mark + Encoded(c.encoding, crlf + "x\r\n"));
        Keep(list, QString(1000, u'\n'));
        EXPECT_EQ(file(), c.mark + Encoded(c.encoding, QString(1000, u'\n').replace("\n", "\r\n")));
        Keep(list, QString());
        EXPECT_EQ(file(), c.mark);
    }
}

TEST_F(KeptListTest, EveryLineIsFollowedByCrLf) {
    struct Case {
        QString editor;
        QByteArray file;
    };
    const Case cases[] = {
        {"a", "a\r\n"},
        {"a\n", "a\r\n"},
        {"a\n\n", "a\r\n\r\n"},
        {"\n", "\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\rc\n", "a\r\nb\r\nc\r\n"},
        {"a\r", "a\r\n"},
        {"  spaced  \n\n\nx", "  spaced  \r\n\r\n\r\nx\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Keep(m_list, c.editor);
        EXPECT_EQ(file(), c.file) << c.editor.toStdString();
    }
    EXPECT_EQ(m_dir.entries(), QStringList{"list.txt"});
}

// The text for the editor ends every line with a break; a file whose breaks are not CR LF, or whose last
// line has none, is written again in the kept form.
TEST_F(KeptListTest, RestoredTextEndsEveryLineWithABreak) {
    m_dir.write("list.txt", "a\r\nb\nc\rd");
    EXPECT_EQ(m_list.Restore(), "a\nb\nc\nd\n");
    EXPECT_TRUE(m_list.unwritten());
    Write(m_list);
    EXPECT_EQ(file(), "a\r\nb\r\nc\r\nd\r\n");
}

// A line keeps its bytes while its text stays the same: every line but the edited one is written back
// byte for byte, whatever the file's encoding made of it.
TEST_F(KeptListTest, LinesTheUserDidNotEditKeepTheirBytes) {
    struct Case {
        const char* what;
        QByteArray file;
        QStringConverter::Encoding ansi;
        ListEncoding encoding;
        QString editedLine; // replaces the second line
        QByteArray editedBytes;
    };
    const QByteArray mixed = "caf\xC3\xA9\r\n"           // UTF-8
                             "x\r\n"                     // edited below
                             "caf\xE9 \x80\r\n"          // Windows-1252
                             "\x81\x8D\x8F\x90\x9D\r\n"; // bytes Windows-1252 leaves undefined
    const Case cases[] = {
        {"mixed UTF-8 and Windows-1252, an edit Windows-1252 holds", mixed, QStringConverter::Utf8,
         ListEncoding::Windows1252, "na\u00efve \u20ac", "na\xEFve \x80"},
        {"mixed, a character Windows-1252 cannot hold: that line in UTF-8", mixed, QStringConverter::Utf8,
         ListEncoding::Windows1252, "\u0151", "\xC5\x91"},
        {"mixed, Windows-1252 bytes that would read back as UTF-8: that line in UTF-8", mixed,
         QStringConverter::Utf8, ListEncoding::Windows1252, "\u00c3\u00a9", "\xC3\x83\xC2\xA9"},
        {"valid UTF-8 without a mark", "caf\xC3\xA9\r\nx\r\n\xE4\xB8\xAD\r\n", QStringConverter::Utf8,
         ListEncoding::Ansi, "\u0151", "\xC5\x91"},
        {"UTF-8 with its mark and a byte that is not UTF-8",
         "\xEF\xBB\xBF"
         "a\xFF"
         "b\r\nx\r\n\xEF\xBB\xBFmark inside\r\n",
         QStringConverter::Utf8, ListEncoding::Utf8, "\u0151", "\xC5\x91"},
        {"a single-byte locale", "caf\xE9\r\nx\r\n\xFF\r\n", QStringConverter::Latin1, ListEncoding::Ansi,
         "\u00e9", "\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_dir.write("list.txt", c.file);
        KeptList list(m_dir.file("list.txt"), c.ansi);
        const std::optional<QString> text = list.Restore();
        ASSERT_TRUE(text);
        EXPECT_EQ(list.encoding(), c.encoding);
        EXPECT_FALSE(list.unwritten());

        // The editor gets the text as a whole (it compares every line once), then one line changes.
        const QStringList blocks = text->split(u'\n');
        list.Replace(0, list.blockCount(), blocks);
        EXPECT_FALSE(list.unwritten());
        list.Replace(1, 1, {c.editedLine});
        Write(list);
        QList<QByteArray> expected = c.file.split('\n');
        expected[1] = c.editedBytes + '\r';
        EXPECT_EQ(file(), expected.join('\n'));

        // Read back, every line has the text the editor had.
        KeptList again(m_dir.file("list.txt"), c.ansi);
        QStringList edited = blocks;
        edited[1] = c.editedLine;
        EXPECT_EQ(again.Restore(), edited.join(u'\n'));
    }
}

// Lines that keep their text across a change that spans them (a line broken in two, a paste over a
// selection, the whole text set again) keep their bytes, counted from either end of the change.
TEST_F(KeptListTest, BytesFollowTheirLinesAcrossALargerChange) {
    m_dir.write("list.txt", "caf\xE9\r\nx\r\n\xE9t\xE9\r\n");
    KeptList list(m_dir.file("list.txt"), QStringConverter::Utf8);
    ASSERT_EQ(list.Restore(), "caf\u00e9\nx\n\u00e9t\u00e9\n");
    list.Replace(0, 4, {"caf\u00e9", "a", "b", "\u00e9t\u00e9", ""});
    Write(list);
    EXPECT_EQ(file(), "caf\xE9\r\na\r\nb\r\n\xE9t\xE9\r\n");
    list.Replace(0, 5, {"caf\u00e9", "a", "b", "\u00e9t\u00e9", ""});
    EXPECT_FALSE(list.unwritten());
}

TEST_F(KeptListTest, UnwritableFileIsReported) {
    KeptList list(m_dir.file("gone/list.txt"));
    const QString failure = Keep(list, QStringLiteral("a"));
    EXPECT_TRUE(failure.startsWith("Cannot create file \"" + m_dir.file("gone/list.txt") + "\". "))
        << failure.toStdString();
    EXPECT_EQ(list.encoding(), ListEncoding::Ansi);
}

// A locale whose encoding cannot hold every character: list.txt switches to UTF-8 with its mark rather
// than lose one.
TEST_F(KeptListTest, SingleByteLocaleKeepsEveryCharacter) {
    m_dir.write("list.txt", "caf\xE9\r\n");
    KeptList list(m_dir.file("list.txt"), QStringConverter::Latin1);
    EXPECT_EQ(list.Restore(), "caf\u00e9\n");
    Keep(list, QStringLiteral("caf\u00e9\nx"));
    EXPECT_EQ(file(), "caf\xE9\r\nx\r\n");
    EXPECT_EQ(list.encoding(), ListEncoding::Ansi);

    Keep(list, QStringLiteral("caf\u00e9\n\u00e9\u4e2d"));
    EXPECT_EQ(file(), "\xEF\xBB\xBF"
                      "caf\xC3\xA9\r\n\xC3\xA9\xE4\xB8\xAD\r\n");
    EXPECT_EQ(list.encoding(), ListEncoding::Utf8);
    Keep(list, QStringLiteral("caf\u00e9"));
    EXPECT_EQ(file(), "\xEF\xBB\xBF"
                      "caf\xC3\xA9\r\n");
}

TEST(ListFileWriter, WritesTheLatestContentsAndReportsFailures) {
    TempDir dir;
    std::mutex mutex;
    QStringList failures;
    auto record = [&](const QString& message) {
        std::lock_guard lock(mutex);
        failures.append(message);
    };
    {
        ListFileWriter writer(dir.file("list.txt"), record);
        for (int i = 0; i < 100; ++i)
            writer.submit({"\xEF\xBB\xBF", "\r\n", {QByteArray::number(i), "b", ""}});
        writer.waitUntilWritten();
        EXPECT_EQ(dir.read("list.txt"), "\xEF\xBB\xBF"
                                        "99\r\nb\r\n");
        // The last contents handed over are written before the writer goes.
        writer.submit({"", "\r\n", {"last"}});
    }
    EXPECT_EQ(dir.read("list.txt"), "last\r\n");
    EXPECT_TRUE(failures.isEmpty());

    ListFileWriter failing(dir.file("gone/list.txt"), record);
    failing.submit({"", "\r\n", {"a"}});
    failing.waitUntilWritten();
    std::lock_guard lock(mutex);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("Cannot create file \"" + dir.file("gone/list.txt") + "\". "));
}
