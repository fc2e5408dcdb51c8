// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_utils/mkdir_rules.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace ks::file_utils {
namespace {

// Checks the two rules behind making a directory: mkdirPath joins a drive prefix and the typed
// text into a path, and mkdirMessage turns the result code into the message to show, or into
// nullopt when there is none. Both are compared as plain values, so no disk is touched.
struct PathCase {
    const char* name;
    const char* prefix;
    const char* text;
    const char* path;  // "" when nothing is to be made
};

class MkDirPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(MkDirPath, RowPrefixAndTextUnchanged) {
    const PathCase& c = GetParam();
    EXPECT_EQ(mkdirPath(c.prefix, c.text), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MkDirPath,
    ::testing::Values(PathCase{"Plain", "c:\\", "LETTERS", "c:\\LETTERS"},
                      PathCase{"Nested", "d:\\", "LETTERS\\1993", "d:\\LETTERS\\1993"},
                      PathCase{"KeptAsTyped", "a:\\", " x/..\\Y ", "a:\\ x/..\\Y "},
                      PathCase{"Empty", "e:\\", "", "e:\\"},
                      PathCase{"PastedDrive", "c:\\", "d:\\X", ""},
                      PathCase{"PastedColonInside", "b:\\", "X\\y:z", ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MkDirMessage, EachCodeItsMessage) {
    const std::string slight =
        "Can't make this path or find a directory. Is it spelled correctly? Is the drive door "
        "closed? Is there a disk in the drive?";
    EXPECT_EQ(mkdirMessage(platform::FsResult{0}), std::nullopt);
    EXPECT_EQ(mkdirMessage(platform::FsResult::PathAccess),
              (Message{"That directory name already exists on this disk.",
                       platform::MsgBoxStyle{48}, "A lucky break!"}));
    for (platform::FsResult code :
         {platform::FsResult::PathNotFound, platform::FsResult::DiskNotReady,
          platform::FsResult::DeviceUnavailable, platform::FsResult::PermissionDenied})
        EXPECT_EQ(mkdirMessage(code),
                  (Message{slight, platform::MsgBoxStyle{48}, "A slight problem..."}))
            << static_cast<int>(code);
    EXPECT_EQ(mkdirMessage(platform::FsResult::DiskFull),
              (Message{"The disk is full.", platform::MsgBoxStyle{16}, "This is a problem."}));
    // Brace initialisation turns a bare number into an FsResult, so codes without a message can be
    // tried by value. They must give nullopt, not some general text.
    for (int code : {5, 53, 62, 69, 72, 1000})
        EXPECT_EQ(mkdirMessage(platform::FsResult{code}), std::nullopt) << code;
}

}  // namespace
}  // namespace ks::file_utils
