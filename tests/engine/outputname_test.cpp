#include "engine/outputname.h"

#include <gtest/gtest.h>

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

} // namespace
