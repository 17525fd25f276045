/*
 * Checks the order in which ChooseDesktopFolder tries its three paths, by adding to one temporary
 * home folder step by step.
 */
#include "app/desktopfolder.h"
#include "tempdir.h"

#include <QDir>
#include <gtest/gtest.h>

using ornivex::app::ChooseDesktopFolder;
using ornivex::test::TempDir;

// The first folder that exists, with a final "/"; home when neither of the others does.
TEST(DesktopFolder, TheFirstThatExistsOfDesktopDownloadsAndHome) {
    TempDir home;
    const QString desktop = home.file("Desktop");
    const QString downloads = home.file("Downloads");
    EXPECT_EQ(ChooseDesktopFolder(desktop, downloads, home.path()), home.path() + '/');
    // Empty paths count as missing, and a final slash already there is not doubled.
    EXPECT_EQ(ChooseDesktopFolder({}, {}, home.path() + '/'), home.path() + '/');
    QDir().mkdir(downloads);
    EXPECT_EQ(ChooseDesktopFolder(desktop, downloads, home.path()), downloads + '/');
    // Something named Desktop now exists, but it is no folder, so Downloads still wins.
    home.write("Desktop", "a file, not a folder");
    EXPECT_EQ(ChooseDesktopFolder(desktop, downloads, home.path()), downloads + '/');
    QFile::remove(desktop);
    QDir().mkdir(desktop);
    EXPECT_EQ(ChooseDesktopFolder(desktop, downloads, home.path()), desktop + '/');
}
