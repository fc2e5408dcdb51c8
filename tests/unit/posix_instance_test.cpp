#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    setenv("DISPLAY", ":42.1", 1);  // another screen of the same display
    PosixKernel sameDisplay;
    EXPECT_EQ(runningCopies(sameDisplay), 2);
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

}  // namespace
}  // namespace ks::platform::posix
