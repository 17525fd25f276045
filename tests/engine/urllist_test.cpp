#include "engine/urllist.h"

#include <gtest/gtest.h>

using ornivex::engine::UrlList;

// The editor's blocks and the lines a run reads from them: a last empty block is no line.
TEST(UrlList, BlocksBecomeLinesAndChangesTouchOnlyTheirBlocks) {
    UrlList list;
    EXPECT_EQ(list.count(), 0);
    list.setText(QStringLiteral("a\r\nb\rc\n"));
    EXPECT_EQ(list.lines(), QStringList({"a", "b", "c"}));
    list.setText(QStringLiteral("a\n\n"));
    EXPECT_EQ(list.lines(), QStringList({"a", ""}));

    list.setBlocks({"a", "b", "c", ""});
    list.replaceBlocks(1, 1, {"b1", "b2"}); // Enter inside a line
    EXPECT_EQ(list.lines(), QStringList({"a", "b1", "b2", "c"}));
    list.replaceBlocks(3, 2, {"cd"}); // the last line typed on, the final break removed
    EXPECT_EQ(list.lines(), QStringList({"a", "b1", "b2", "cd"}));
    EXPECT_EQ(list.count(), 4);
    list.replaceBlocks(0, 4, {""}); // everything removed
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.line(0), std::nullopt);
}
