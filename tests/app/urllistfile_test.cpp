#include "app/fileerror.h"
#include "app/urllistfile.h"
#include "tempdir.h"

#include <gtest/gtest.h>

using namespace ornivex::app;
using ornivex::test::TempDir;

namespace {

constexpr auto Utf8 = ListEncoding::Utf8;
constexpr auto Ansi = ListEncoding::Ansi;
constexpr auto Latin1 = QStringConverter::Latin1;
constexpr auto System = QStringConverter::System;

// A file's bytes and the editor's text, with the dialog's encoding choice and the locale's encoding.
struct Case {
    QByteArray bytes;
    ListEncoding choice;
    QStringConverter::Encoding ansi;
    QString text;
};

} // namespace

TEST(UrlListFile, LoadSkipsOnlyTheChosenEncodingsMark) {
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9\r\nb",
         Utf8, System, "caf\u00e9\nb"},
        {"caf\xC3\xA9\r\nb\r\n", Utf8, System, "caf\u00e9\nb\n"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", Utf8, System, QStringLiteral("\ufeffx")},
        // "ANSI" reads a UTF-8 file as the locale does, mark included.
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         Ansi, Latin1,
         "\u00ef\u00bb\u00bf"
         "caf\u00c3\u00a9"},
        // On a UTF-8 locale "ANSI" is UTF-8: its mark is skipped, and a line that is not valid UTF-8 is
        // Windows-1252, down to a sequence cut off at the end of the file.
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         Ansi, System, "caf\u00e9"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", Ansi, System, QStringLiteral("\ufeffx")},
        {"caf\xC3\xA9\r\ncaf\xE9\r\n\x80\xC3\xA9", Ansi, System, "caf\u00e9\ncaf\u00e9\n\u20ac\u00c3\u00a9"},
        {"caf\xE9\nb\rc", Ansi, Latin1, "caf\u00e9\nb\nc"},
        // No other mark is detected.
        {"\xFF\xFEx", Utf8, System, "\ufffd\ufffdx"},
        {"", Utf8, System, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.write("in.txt", c.bytes);
        EXPECT_EQ(LoadUrlListFile(dir.file("in.txt"), c.choice, c.ansi), c.text) << c.bytes.toStdString();
    }
}

TEST(UrlListFile, SaveAddsNoBreakAfterTheLastLine) {
    const Case cases[] = {
        {"a\r\nb", Ansi, System, "a\nb"},
        {"a\r\nb\r\n", Ansi, System, "a\nb\n"},
        {"\xEF\xBB\xBF"
         "a\r\nb",
         Utf8, System, "a\nb"},
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         Utf8, Latin1, "caf\u00e9"},
        {"caf\xE9", Ansi, Latin1, "caf\u00e9"},
        {"caf\xC3\xA9", Ansi, System, "caf\u00e9"},
        {"\xEF\xBB\xBF", Utf8, System, ""},
        {"", Ansi, System, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.write("out.txt", "an older and much longer file that is replaced");
        SaveUrlListFile(dir.file("out.txt"), c.text, c.choice, c.ansi);
        EXPECT_EQ(dir.read("out.txt"), c.bytes) << c.text.toStdString();
        EXPECT_EQ(LoadUrlListFile(dir.file("out.txt"), c.choice, c.ansi), c.text);
    }
    EXPECT_EQ(dir.entries(), QStringList{"out.txt"});
}

TEST(UrlListFile, ErrorsNameTheFile) {
    TempDir dir;
    try {
        LoadUrlListFile(dir.file("missing.txt"), ListEncoding::Ansi);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().startsWith("Cannot open file \"" + dir.file("missing.txt") + "\". "))
            << error.what();
    }
    try {
        SaveUrlListFile(dir.file("gone/out.txt"), u"a", ListEncoding::Utf8);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().startsWith("Cannot create file \"" + dir.file("gone/out.txt") + "\". "))
            << error.what();
    }
}
