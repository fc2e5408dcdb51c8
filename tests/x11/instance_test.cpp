// SPDX-License-Identifier: GPL-3.0-or-later
// One bar per display: the instance selection on a private Xvfb.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/x11_platform.h"
#include "tests/support/xserver.h"

namespace {

using ks::platform::x11::X11;
using ks::test::XServer;

class Instance : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new XServer(false);
        ASSERT_TRUE(server_->ok()) << server_->error();
    }
    static void TearDownTestSuite() { delete server_; }
    static std::unique_ptr<X11> open(const std::string& display) {
        std::string error;
        auto x = X11::open(&error, display.c_str());
        EXPECT_NE(x, nullptr) << display << ": " << error;
        return x;
    }
    static std::string number() { return server_->display().substr(1); }
    static XServer* server_;
};

XServer* Instance::server_ = nullptr;

// Every spelling of the display and every environment a start inherits find the same bar.
TEST_F(Instance, EverySpellingOfTheDisplayFindsTheRunningCopy) {
    auto first = open(":" + number());
    ASSERT_TRUE(first && first->claimInstance());
    EXPECT_TRUE(first->claimInstance());  // asked again, still its own
    for (const char* runtime : {"/tmp", ""}) {
        ::setenv("XDG_RUNTIME_DIR", runtime, 1);
        for (const std::string& spelling :
             {":" + number(), "unix:" + number(), ":" + number() + ".0", "unix/:" + number()}) {
            auto other = open(spelling);
            ASSERT_TRUE(other);
            EXPECT_FALSE(other->claimInstance()) << spelling << " " << runtime;
        }
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    // Gone with the copy that held it.
    first.reset();
    auto next = open(server_->display());
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->claimInstance());
}

// A copy that dies leaves nothing behind, even while a program it started runs on.
TEST_F(Instance, NotKeptByAProgramTheCopyStarted) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        auto x = open(server_->display());
        if (!x || !x->claimInstance()) ::_exit(3);
        // Started as plainly as it gets: no descriptor closed on its behalf.
        const pid_t started = ::fork();
        if (started == 0) {
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (::write(ready[1], &started, sizeof started) != sizeof started) ::_exit(4);
        ::_exit(0);
    }
    ::close(ready[1]);
    pid_t started = 0;
    ASSERT_EQ(::read(ready[0], &started, sizeof started), static_cast<ssize_t>(sizeof started));
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(::kill(started, 0), 0);  // it runs on
    auto next = open(server_->display());
    ASSERT_TRUE(next);
    EXPECT_TRUE(ks::test::waitFor([&] { return next->claimInstance(); }));
    ::kill(started, SIGKILL);
}

// Copies starting at the same moment: exactly one is the bar.
TEST_F(Instance, OfCopiesStartingAtOnceExactlyOneIsTheBar) {
    constexpr int kCopies = 8;
    for (int round = 0; round < 3; ++round) {
        int go[2], result[2], release[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(result), 0);
        ASSERT_EQ(::pipe(release), 0);
        std::vector<pid_t> copies;
        for (int i = 0; i < kCopies; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                ::close(result[0]);
                ::close(release[1]);
                std::string error;
                auto x = X11::open(&error, server_->display().c_str());
                char byte = 0;
                while (::read(go[0], &byte, 1) > 0) {
                }
                const char first = x && x->claimInstance() ? '1' : '0';
                if (::write(result[1], &first, 1) != 1) ::_exit(1);
                while (::read(release[0], &byte, 1) > 0) {
                }
                ::_exit(0);
            }
            copies.push_back(pid);
        }
        ::close(go[0]);
        ::close(result[1]);
        ::close(release[0]);
        ::close(go[1]);  // all of them at once
        std::string answers;
        char c = 0;
        while (answers.size() < kCopies && ::read(result[0], &c, 1) == 1) answers += c;
        ::close(release[1]);
        for (const pid_t pid : copies) ::waitpid(pid, nullptr, 0);
        ::close(result[0]);
        EXPECT_EQ(answers.size(), static_cast<std::size_t>(kCopies));
        EXPECT_EQ(std::count(answers.begin(), answers.end(), '1'), 1) << answers;
    }
}

}  // namespace
