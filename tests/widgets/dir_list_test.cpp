// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_utils/dir_list.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "tests/support/fake_platform.h"

namespace ks::file_utils {
namespace {

// Tests a list widget that shows the ancestors of a directory from the root down, followed by its
// subdirectories, and the drive box that goes with it. A fake file system supplies the tree, and
// the list is driven by setPath, by keys and by the mouse. After each step the tests compare the
// path or the rows, which entries() reads back as text, bytes and level. Text and bytes are kept
// apart because a name that is not UTF-8 cannot be recovered from its displayed text.
struct DirListTest : ::testing::Test {
    test::CallLog log;
    test::FakeFileSystem files{log};
    DirList dir{files};

    DirListTest() {
        files.addDrive('c');
        files.addDrive('d');
        // This drive is mapped but has no disk ready: the drive box still lists it, while
        // setPath("a:") returns DiskNotReady.
        files.addDrive('a', false);
        // A name that is not UTF-8 beside plain ones, in an order the listing sorts.
        for (const char* d : {"C:\\Home\\Letters\\zeta", "C:\\Home\\Letters\\Alpha",
                              "C:\\Home\\Letters\\caf\xE9", "C:\\Home\\Other", "D:\\X"})
            files.addDir(d);
        // The current directory is what "c:" without a backslash resolves to; "c:\" means the
        // root.
        files.cwd = "C:\\Home\\Letters";
    }

    struct Entry {
        QString text;
        std::string bytes;
        int level;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries() const {
        std::vector<Entry> out;
        for (int i = 0; i < dir.count(); ++i) {
            const QListWidgetItem* it = dir.item(i);
            // The bytes hold the full path, not just the name shown: the row "Home" carries
            // "C:\Home" and level 1.
            out.push_back({it->text(), it->data(kBytesRole).toByteArray().toStdString(),
                           it->data(kLevelRole).toInt()});
        }
        return out;
    }
};

TEST_F(DirListTest, AncestorsFromTheRootThenSubdirectories) {
    // The case differs from the stored names on purpose: the lookup ignores it, and path() gives
    // back the stored spelling.
    ASSERT_EQ(dir.setPath("C:\\HOME\\letters"), platform::FsResult::Ok);
    EXPECT_EQ(dir.path(), "C:\\Home\\Letters");
    // Level is the depth below the root, so the three subdirectories of Letters share level 3. The
    // lone byte E9 is not valid UTF-8 and shows as U+FFFD, but its bytes stay intact.
    const std::vector<Entry> want{
        {"C:\\", "C:\\", 0},
        {"Home", "C:\\Home", 1},
        {"Letters", "C:\\Home\\Letters", 2},
        {"Alpha", "C:\\Home\\Letters\\Alpha", 3},
        {QStringLiteral("caf\uFFFD"), "C:\\Home\\Letters\\caf\xE9", 3},
        {"zeta", "C:\\Home\\Letters\\zeta", 3},
    };
    EXPECT_EQ(entries(), want);
    // Row 2 is Letters, the directory that is open, and not its first subdirectory.
    EXPECT_EQ(dir.currentRow(), 2);
    EXPECT_EQ(dir.subDirs().size(), 3u);

    ASSERT_EQ(dir.setPath("c:"), platform::FsResult::Ok);  // a drive alone: its current directory
    EXPECT_EQ(dir.path(), "C:\\Home\\Letters");
    ASSERT_EQ(dir.setPath("c:\\"), platform::FsResult::Ok);
    EXPECT_EQ(dir.path(), "C:\\");
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(DirListTest, DoubleClickOrEnterEntersAnEntryByItsBytes) {
    dir.setPath("C:\\Home\\Letters");
    dir.resize(200, 300);
    dir.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dir));
    // Created after the first setPath, so the count of 1 below belongs to the Enter key alone.
    QSignalSpy changed(&dir, &DirList::pathChanged);
    dir.setCurrentRow(4);
    QTest::keyClick(&dir, Qt::Key_Return);
    EXPECT_EQ(dir.path(), "C:\\Home\\Letters\\caf\xE9");
    EXPECT_EQ(changed.count(), 1);

    dir.setCurrentRow(1);
    // Item rectangles are in viewport coordinates, and the viewport is also where an item view
    // receives its mouse events.
    const QRect r = dir.visualItemRect(dir.item(1));
    QTest::mousePress(dir.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(dir.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(dir.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(dir.path(), "C:\\Home");
    EXPECT_EQ(entries().back().bytes, "C:\\Home\\Other");

    // Selecting alone changes nothing.
    dir.setCurrentRow(0);
    EXPECT_EQ(dir.path(), "C:\\Home");
}

TEST_F(DirListTest, AFailedChangeKeepsWhatItShowed) {
    dir.setPath("C:\\Home");
    const auto before = entries();
    // Each failure has its own result: a drive without a disk, an unmapped drive and a missing
    // directory. None of them may alter the path or the rows.
    EXPECT_EQ(dir.setPath("a:"), platform::FsResult::DiskNotReady);
    EXPECT_EQ(dir.setPath("q:"), platform::FsResult::DeviceUnavailable);
    EXPECT_EQ(dir.setPath("C:\\Nowhere"), platform::FsResult::PathNotFound);
    EXPECT_EQ(dir.path(), "C:\\Home");
    EXPECT_EQ(entries(), before);

    // A directory that vanished before it was entered: the list is read again where it is.
    dir.setCurrentRow(3);  // Other
    files.removeDir("C:\\Home\\Other");
    QTest::keyClick(&dir, Qt::Key_Return);
    EXPECT_EQ(dir.path(), "C:\\Home");
    // Other was the last row before; after the reading it is gone, which leaves Letters at the
    // end.
    EXPECT_EQ(entries().back().text, "Letters");
}

TEST_F(DirListTest, DriveListOffersTheMappedDrivesAndReportsOnlyTheUsersChoice) {
    DriveList drives{files};
    EXPECT_EQ(drives.count(), 3);
    // The drives were added as c, d, a, but are offered in alphabetical order.
    EXPECT_EQ(drives.itemText(0), "a:");
    EXPECT_EQ(drives.itemText(2), "d:");
    QSignalSpy chosen(&drives, &DriveList::driveChosen);
    // Setting the drive from code accepts either case and stays silent, whereas the index change
    // below is reported as a choice.
    drives.setDrive('C');
    EXPECT_EQ(drives.drive(), 'c');
    EXPECT_EQ(chosen.count(), 0);
    drives.setCurrentIndex(2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].value<char>(), 'd');
    files.addDrive('e');
    // Reading the drives again adds e:, keeps d: selected and must not count as a new choice.
    drives.refresh();
    EXPECT_EQ(drives.count(), 4);
    EXPECT_EQ(drives.drive(), 'd');
    EXPECT_EQ(chosen.count(), 1);
}

}  // namespace
}  // namespace ks::file_utils
