// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/posix/posix_platform.h"

namespace ks::platform::posix {
namespace {

TEST(SingleInstance, ModuleHandleIsTheBarsOwnFileOnly) {
    PosixKernel kernel;
    EXPECT_NE(kernel.GetModuleHandle("kswrite.exe"), 0);
    EXPECT_NE(kernel.GetModuleHandle("KSWRITE.EXE"), 0);
    EXPECT_EQ(kernel.GetModuleHandle("write.exe"), 0);
    EXPECT_EQ(kernel.GetModuleUsage(0), 0);
}

// The count is the display's answer: the first copy is one, any other makes two.
TEST(SingleInstance, TheCountIsWhatTheDisplaySays) {
    for (const bool first : {true, false}) {
        int asked = 0;
        PosixKernel kernel({}, "/nonexistent", "kswrite.exe", [&] {
            ++asked;
            return first;
        });
        EXPECT_EQ(kernel.GetModuleUsage(kernel.GetModuleHandle("kswrite.exe")), first ? 1 : 2);
        EXPECT_EQ(kernel.GetModuleUsage(0), 0);
        EXPECT_EQ(asked, 1);
    }
}

}  // namespace
}  // namespace ks::platform::posix
