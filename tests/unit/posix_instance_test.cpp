// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/posix/posix_platform.h"
#include "tests/support/environment_guard.h"

namespace ks::platform::posix {
namespace {

namespace fs = std::filesystem;

using test::EnvironmentGuard;

// The running-copy count as the bar asks for it at start-up.
int runningCopies(PosixKernel& kernel) {
    return kernel.GetModuleUsage(kernel.GetModuleHandle("kswrite.exe"));
}

struct Pipe {
    Pipe() { EXPECT_EQ(pipe(fd), 0); }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (fd[0] >= 0) close(fd[0]);
        fd[0] = -1;
    }
    void closeWrite() {
        if (fd[1] >= 0) close(fd[1]);
        fd[1] = -1;
    }
    int fd[2] = {-1, -1};
};

// A copy of the bar in a child process: takes the lock when `go` reaches end of file, reports
// its count on `result`, then holds on until `release` reaches end of file (or, without one,
// until it is killed).
pid_t startCopy(Pipe& go, Pipe& result, Pipe* release) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    go.closeWrite();
    result.closeRead();
    if (release) release->closeWrite();
    char byte;
    while (read(go.fd[0], &byte, 1) > 0) {
    }
    PosixKernel kernel;
    const char count = static_cast<char>(runningCopies(kernel));
    if (write(result.fd[1], &count, 1) != 1) _exit(1);
    if (!release) {
        for (;;) pause();
    }
    while (read(release->fd[0], &byte, 1) > 0) {
    }
    _exit(0);
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ks-posix-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime_ = pattern;
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("DISPLAY", ":42", 1);
    }
    void TearDown() override { fs::remove_all(runtime_); }

    fs::path runtime_;
    EnvironmentGuard runtimeGuard_{"XDG_RUNTIME_DIR"};
    EnvironmentGuard displayGuard_{"DISPLAY"};
};

TEST_F(SingleInstance, ModuleHandleIsTheBarsOwnFileOnly) {
    PosixKernel kernel;
    EXPECT_NE(kernel.GetModuleHandle("kswrite.exe"), 0);
    EXPECT_NE(kernel.GetModuleHandle("KSWRITE.EXE"), 0);
    EXPECT_EQ(kernel.GetModuleHandle("write.exe"), 0);
    EXPECT_EQ(kernel.GetModuleUsage(0), 0);
}

TEST_F(SingleInstance, TwoCopiesStartingAtOnceGetOneLock) {
    for (int round = 0; round < 5; ++round) {
        Pipe go, result, release;
        const pid_t a = startCopy(go, result, &release);
        const pid_t b = startCopy(go, result, &release);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        go.closeWrite();
        result.closeWrite();
        char counts[2] = {0, 0};
        ASSERT_EQ(read(result.fd[0], &counts[0], 1), 1);
        ASSERT_EQ(read(result.fd[0], &counts[1], 1), 1);
        release.closeWrite();
        for (const pid_t pid : {a, b}) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(counts[0] + counts[1], 3)
            << "counts " << int(counts[0]) << ", " << int(counts[1]);
        EXPECT_NE(counts[0], counts[1]);
    }
}

TEST_F(SingleInstance, LockOfAKilledCopyIsRecovered) {
    Pipe go, result;
    go.closeWrite();
    const pid_t holder = startCopy(go, result, nullptr);
    ASSERT_GT(holder, 0);
    result.closeWrite();
    char count = 0;
    ASSERT_EQ(read(result.fd[0], &count, 1), 1);
    EXPECT_EQ(count, 1);

    PosixKernel kernel;
    EXPECT_EQ(runningCopies(kernel), 2);
    ASSERT_EQ(kill(holder, SIGKILL), 0);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(runningCopies(kernel), 1);
    EXPECT_EQ(runningCopies(kernel), 1);

    PosixKernel another;
    EXPECT_EQ(runningCopies(another), 2);
}

TEST_F(SingleInstance, OneLockPerDisplay) {
    PosixKernel first;
    ASSERT_EQ(runningCopies(first), 1);
    for (const char* spelling :
         {":42.1", ":42.0", "unix:42", "unix/:42", "localhost:42", "127.0.0.1:42.0", ":042"}) {
        setenv("DISPLAY", spelling, 1);  // the same display, spelt otherwise
        PosixKernel sameDisplay;
        EXPECT_EQ(runningCopies(sameDisplay), 2) << spelling;
    }
    setenv("DISPLAY", ":43", 1);
    PosixKernel otherDisplay;
    EXPECT_EQ(runningCopies(otherDisplay), 1);
    setenv("DISPLAY", "_3a42", 1);  // looks like the encoded name of ":42"
    PosixKernel lookalike;
    EXPECT_EQ(runningCopies(lookalike), 1);
}

TEST_F(SingleInstance, FallsBackToAPrivateDirectoryInTmp) {
    unsetenv("XDG_RUNTIME_DIR");
    const std::string display = "ks-test-" + std::to_string(getpid());
    setenv("DISPLAY", display.c_str(), 1);
    const fs::path directory = "/tmp/kswrite-" + std::to_string(geteuid());
    {
        PosixKernel kernel;
        EXPECT_EQ(runningCopies(kernel), 1);
        PosixKernel second;
        EXPECT_EQ(runningCopies(second), 2);
    }
    struct stat st {};
    ASSERT_EQ(lstat(directory.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_TRUE(fs::remove(directory / ("kswrite-" + display + ".lock")));
}

struct DirectoryCase {
    const char* name;
    // Makes the runtime directory at path unusable in its own way; false when this user cannot
    // (only root can give a directory away).
    bool (*spoil)(const fs::path& path);
};

// Each of these runtime directories is passed over for the checked fallback.
class UnusableRuntimeDirectory : public SingleInstance,
                                 public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(UnusableRuntimeDirectory, FallsBackToTheCheckedDirectory) {
    const fs::path bad = runtime_ / "runtime";
    ASSERT_TRUE(fs::create_directory(bad));
    fs::permissions(bad, fs::perms::owner_all);
    if (!GetParam().spoil(bad)) GTEST_SKIP() << "this user cannot make that case";
    setenv("XDG_RUNTIME_DIR", bad.c_str(), 1);
    const fs::path fallback = runtime_ / "fallback";
    PosixKernel first({}, ownDirectory(), "kswrite.exe", fallback);
    EXPECT_EQ(runningCopies(first), 1);
    PosixKernel second({}, ownDirectory(), "kswrite.exe", fallback);
    EXPECT_EQ(runningCopies(second), 2);
    EXPECT_TRUE(fs::exists(fallback / "kswrite-_3a42.lock"));
    std::error_code ignored;
    fs::permissions(bad, fs::perms::owner_all, fs::perm_options::add, ignored);
    EXPECT_FALSE(fs::is_regular_file(bad / "kswrite-_3a42.lock", ignored));
    struct stat st {};
    ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableRuntimeDirectory,
    ::testing::Values(DirectoryCase{"WorldWritable",
                                    [](const fs::path& p) {
                                        fs::permissions(p, fs::perms::all);
                                        return true;
                                    }},
                      DirectoryCase{"GroupCanEnter",
                                    [](const fs::path& p) {
                                        fs::permissions(p, fs::perms::owner_all |
                                                               fs::perms::group_read |
                                                               fs::perms::group_exec);
                                        return true;
                                    }},
                      DirectoryCase{"Symlink",
                                    [](const fs::path& p) {
                                        const fs::path target = p.string() + "-target";
                                        fs::rename(p, target);
                                        fs::create_directory_symlink(target, p);
                                        return true;
                                    }},
                      DirectoryCase{"Missing",
                                    [](const fs::path& p) {
                                        fs::remove(p);
                                        return true;
                                    }},
                      DirectoryCase{"TakesNoFile",
                                    [](const fs::path& p) {
                                        // Read-only; root writes there all the same, so for root
                                        // the file's place is taken instead.
                                        if (geteuid() == 0)
                                            return fs::create_directory(p / "kswrite-_3a42.lock");
                                        fs::permissions(
                                            p, fs::perms::owner_read | fs::perms::owner_exec);
                                        return true;
                                    }},
                      DirectoryCase{"SomeoneElses",
                                    [](const fs::path& p) {
                                        return geteuid() == 0 &&
                                               chown(p.c_str(), 65534, 65534) == 0;
                                    }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SingleInstance, WithNoUsableDirectoryRunsWithoutTheCountAndSaysSoOnce) {
    const fs::path open = runtime_ / "open";
    ASSERT_TRUE(fs::create_directory(open));
    fs::permissions(open, fs::perms::all);
    setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    const fs::path fallback = runtime_ / "fallback";
    fs::create_directory_symlink(runtime_, fallback);  // a link, however private its target
    ::testing::internal::CaptureStderr();
    PosixKernel first({}, ownDirectory(), "kswrite.exe", fallback);
    PosixKernel second({}, ownDirectory(), "kswrite.exe", fallback);
    EXPECT_EQ(runningCopies(first), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(runningCopies(second), 1);  // nothing to count with
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("single-instance lock"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(open / "kswrite-_3a42.lock"));
}

struct KeyCase {
    const char* name;
    const char* display;
    const char* key;
};

class DisplayKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DisplayKey, NamesTheDisplayNotItsSpelling) {
    EXPECT_EQ(displayKey(GetParam().display, "Desk.Example"), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayKey,
    ::testing::Values(
        KeyCase{"Local", ":3", ":3"}, KeyCase{"Screen", ":3.1", ":3"},
        KeyCase{"UnixHost", "unix:3", ":3"}, KeyCase{"UnixProtocol", "unix/:3.0", ":3"},
        KeyCase{"Localhost", "localhost:3", ":3"}, KeyCase{"Loopback", "127.0.0.1:3", ":3"},
        KeyCase{"LoopbackV6", "::1:3", ":3"}, KeyCase{"LoopbackV6Bracketed", "[::1]:3", ":3"},
        KeyCase{"ThisHostAnyCase", "desk.EXAMPLE:3.2", ":3"}, KeyCase{"LeadingZero", ":03", ":3"},
        KeyCase{"Zero", ":0", ":0"}, KeyCase{"OtherHost", "Far.Example:3", "far.example:3"},
        KeyCase{"TcpProtocol", "tcp/far.example:3", "far.example:3"},
        KeyCase{"DecNet", "far::3", "far:3"}, KeyCase{"NoColon", "3", ""},
        KeyCase{"NoNumber", ":", ""}, KeyCase{"NotANumber", ":x", ""}, KeyCase{"Empty", "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace ks::platform::posix
