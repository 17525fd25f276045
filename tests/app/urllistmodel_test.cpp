// The URL list without an editor: the run's lines follow each change at once, list.txt once per pass.

#include "app/urllistmodel.h"
#include "tempdir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace ornivex::app;
using ornivex::test::TempDir;

TEST(UrlListModel, TheSampleIsNotWrittenUntilItChangesThenEveryChangeReachesTheFile) {
    TempDir dir;
    UrlListModel model;
    model.setBlocks({"http://sample/1", "http://sample/2", ""});
    EXPECT_EQ(model.restore(dir.file("list.txt")), std::nullopt);
    QCoreApplication::processEvents();
    model.flush();
    EXPECT_FALSE(dir.exists("list.txt"));

    model.replaceBlocks(1, 1, {"http://b/2", "http://b/3"});
    model.replaceBlocks(0, 1, {});
    // The run sees each change at once ...
    EXPECT_EQ(model.lines().lines(), QStringList({"http://b/2", "http://b/3"}));
    // ... and list.txt gets them on the next pass of the event loop.
    QCoreApplication::processEvents();
    model.flush();
    EXPECT_EQ(dir.read("list.txt"), "http://b/2\r\nhttp://b/3\r\n");
}

TEST(UrlListModel, ARestoredFileKeepsTheBytesOfLinesThatWereNotTouched) {
    TempDir dir;
    // Latin-1 bytes that the system's encoding (UTF-8 here) cannot read back as they were.
    dir.write("list.txt", "http://a/caf\xE9\r\nhttp://b/\r\n");
    UrlListModel model;
    model.setBlocks({"sample", ""});
    const std::optional<QString> text = model.restore(dir.file("list.txt"));
    ASSERT_TRUE(text.has_value());
    // The editor puts the text in as one change of all its blocks.
    QStringList blocks = text->split(u'\n');
    model.replaceBlocks(0, 2, blocks);
    model.keep();
    model.replaceBlocks(1, 1, {"http://c/"});
    model.flush();
    EXPECT_EQ(dir.read("list.txt"), "http://a/caf\xE9\r\nhttp://c/\r\n");
    EXPECT_EQ(model.lines().count(), 2);
}

TEST(UrlListModel, WhatIsPendingIsWrittenWhenTheModelGoes) {
    TempDir dir;
    {
        UrlListModel model;
        model.restore(dir.file("list.txt"));
        model.replaceBlocks(0, 1, {"http://x/", ""});
    }
    EXPECT_EQ(dir.read("list.txt"), "http://x/\r\n");
}
