#include "engine/outputname.h"

#include <gtest/gtest.h>

using ornivex::engine::FilterOutputName;
using ornivex::engine::kMaxNameBytes;
using ornivex::engine::MakeOutputName;

namespace {

struct NameCase {
    const char* line;
    const char* bothOff;
    const char* params;
    const char* full;
    const char* fullParams;
};

// The worked examples: one row per line, one column per setting of the two switches.
const NameCase kCases[] = {
    {"http://example.org/files/report.pdf", "report.pdf", "report.pdf", "http-example.org-files-report.pdf",
     "http-example.org-files-report.pdf"},
    {"http://example.org/get.php?id=42&lang=en", "get.php", "get.php-id-42-lang-en",
     "http-example.org-get.php", "http-example.org-get.php-id-42-lang-en"},
    {"http://example.org/download?file=a.zip", "download", "download-file-a.zip", "http-example.org-download",
     "http-example.org-download-file-a.zip"},
    {"http://example.org/dir/", "http-example.org-dir", "http-example.org-dir", "http-example.org-dir",
     "http-example.org-dir"},
    {"http://example.org/?page=1", "http-example.org", "page-1", "http-example.org",
     "http-example.org-page-1"},
    {"http://example.org", "example.org", "example.org", "http-example.org", "http-example.org"},
    {"https://example.org/my file.zip", "my file.zip", "my file.zip", "https-example.org-my file.zip",
     "https-example.org-my file.zip"},
    {"https://example.org/a%20b.zip", "a-20b.zip", "a-20b.zip", "https-example.org-a-20b.zip",
     "https-example.org-a-20b.zip"},
    {"http://example.org/caf\u00e9.txt", "caf-.txt", "caf-.txt", "http-example.org-caf-.txt",
     "http-example.org-caf-.txt"},
    {"http://example.org/files/report.pdf#top", "report.pdf-top", "report.pdf-top",
     "http-example.org-files-report.pdf-top", "http-example.org-files-report.pdf-top"},
    {"http://example.org/--abc--", "abc", "abc", "http-example.org-abc", "http-example.org-abc"},
    {"http://example.org/-a", "-a", "-a", "http-example.org-a", "http-example.org-a"},
    {"http://example.org/x?", "x", "x-", "http-example.org-x", "http-example.org-x"},
    {"http://example.org/%%%", "-", "-", "http-example.org", "http-example.org"},
    {"example.org/file.txt", "file.txt", "file.txt", "example.org-file.txt", "example.org-file.txt"},
    {"?x=1", "", "x-1", "", "x-1"},
    // Beyond the worked examples: characters outside the BMP collapse like any other, and the cut at
    // 100 characters is the last step.
    {"http://example.org/\U0001F600\U0001F600.txt", ".txt", ".txt", "http-example.org-.txt",
     "http-example.org-.txt"},
    {"http://example.org/a\tb", "a-b", "a-b", "http-example.org-a-b", "http-example.org-a-b"},
};

class OutputNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNameTable, AllFourSettings) {
    const NameCase& c = GetParam();
    const QString line = QString::fromUtf8(c.line);
    EXPECT_EQ(MakeOutputName(line, false, false), QString::fromUtf8(c.bothOff));
    EXPECT_EQ(MakeOutputName(line, false, true), QString::fromUtf8(c.params));
    EXPECT_EQ(MakeOutputName(line, true, false), QString::fromUtf8(c.full));
    EXPECT_EQ(MakeOutputName(line, true, true), QString::fromUtf8(c.fullParams));
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, OutputNameTable, ::testing::ValuesIn(kCases));

TEST(OutputName, LongSegmentIsCutAtHundredAndLosesItsExtension) {
    const QString line = "http://example.org/" + QString(120, 'x') + ".bin";
    EXPECT_EQ(MakeOutputName(line, false, false), QString(100, 'x'));
}

TEST(OutputName, CutKeepsTrailingDashOrBlank) {
    // 99 letters and then "-y": the cut lands just after the "-".
    const QString line = "http://example.org/" + QString(99, 'a') + "~y";
    EXPECT_EQ(MakeOutputName(line, false, false), QString(99, 'a') + "-");
}

// Keep Non-ASCII Letters: the last segment of a line, the name it gives with the option, and without.
struct UnicodeCase {
    const char* segment;
    const char* kept;
    const char* today;
};

const UnicodeCase kUnicodeCases[] = {
    {"café.bin", "café.bin", "caf-.bin"},
    {"日本語.bin", "日本語.bin", ".bin"},
    {"Ελληνικά_русский_עברית.txt", "Ελληνικά_русский_עברית.txt", "_-_-.txt"},
    {"٣٤٥.bin", "٣٤٥.bin", ".bin"},                               // digits of another script
    {"cafe\u0301.bin", "café.bin", "cafe-.bin"},                  // a decomposed letter is composed (NFC)
    {"evil\u202Etxt.exe", "evil-txt.exe", "evil-txt.exe"},        // a bidi override
    {"a\u200Bb\u200Dc\uFEFFd.bin", "a-b-c-d.bin", "a-b-c-d.bin"}, // zero-width and format characters
    {"a\u0085b\u009Bc.bin", "a-b-c.bin", "a-b-c.bin"},            // C1 controls
    {"\u0301abc.bin", "abc.bin", "abc.bin"},                      // a mark with nothing to combine with
    {"x-\u0301y z\u0301", "x-y ź", "x-y z"},
    {"a\uFF0Fb\u2215c\u2044d.bin", "a-b-c-d.bin", "a-b-c-d.bin"}, // slashes of other shapes
    {"a\U0001F600b\uE000c.bin", "a-b-c.bin", "a-b-c.bin"},        // a symbol, a private-use character
    {"a\\b:c*d?e.bin", "a-b-c-d", "a-b-c-d"},                     // the query is cut, as today
};

class KeepUnicodeTable : public ::testing::TestWithParam<UnicodeCase> {};

TEST_P(KeepUnicodeTable, KeptOnlyWhenAsked) {
    const UnicodeCase& c = GetParam();
    const QString line = "http://example.org/files/" + QString::fromUtf8(c.segment);
    EXPECT_EQ(MakeOutputName(line, false, false, true), QString::fromUtf8(c.kept));
    EXPECT_EQ(MakeOutputName(line, false, false, false), QString::fromUtf8(c.today));
    EXPECT_EQ(MakeOutputName(line, false, false), QString::fromUtf8(c.today));
}

INSTANTIATE_TEST_SUITE_P(Names, KeepUnicodeTable, ::testing::ValuesIn(kUnicodeCases));

// A line of ASCII gets today's name whether or not other scripts are kept.
TEST(OutputName, KeepUnicodeChangesNothingForAscii) {
    for (const NameCase& c : kCases) {
        const QString line = QString::fromUtf8(c.line);
        if (line.toLatin1() != QByteArray(c.line))
            continue;
        for (int form = 0; form < 4; ++form)
            EXPECT_EQ(MakeOutputName(line, form & 1, form & 2, true),
                      MakeOutputName(line, form & 1, form & 2))
                << c.line;
    }
    const QString longLine = "http://example.org/" + QString(99, 'a') + "~y";
    EXPECT_EQ(MakeOutputName(longLine, false, false, true), QString(99, 'a') + "-");
}

// Long names of other scripts: at most 100 characters, and their UTF-8 with the engine's " (n)" and
// ".n.part" within the 255 bytes of a file name, cut between whole characters.
TEST(OutputName, LongUnicodeNamesFitAFileSystemName) {
    struct Case {
        QString unit; // one character as the name repeats it
        int repeat;
        int keptUnits; // how many of it remain
    };
    const Case cases[] = {
        {QStringLiteral("日"), 300, int(kMaxNameBytes / 3)}, // 3 bytes each: the bytes decide
        {QStringLiteral("é"), 150, 100},                     // 2 bytes each: the characters decide
        {QString::fromUcs4(U"\U0001D49C", 1), 80, int(kMaxNameBytes / 4)}, // beyond the BMP: never half
        {QStringLiteral("q\u0301"), 120, 50},                              // a letter keeps its mark
    };
    for (const Case& c : cases) {
        const QString name = FilterOutputName(c.unit.repeated(c.repeat) + ".bin", true);
        EXPECT_EQ(name, c.unit.repeated(c.keptUnits)) << c.unit.toStdString();
        const QString longestVariant = name + " (99999).99999.part";
        EXPECT_LE(longestVariant.toUtf8().size(), 255);
    }
}

} // namespace
