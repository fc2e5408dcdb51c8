// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/posix/posix_platform.h"
#include "tests/support/environment_guard.h"

namespace ks::platform::posix {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Polls for up to ten seconds; only a broken build ever waits that long.
bool eventually(const std::function<bool()>& condition) {
    // The condition is tested before the deadline, so it runs at least once, and once more after
    // the last sleep. A steady clock keeps the limit right if the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// nullopt means the file could not be opened; an empty file gives an empty string instead. Reading
// /proc relies on this, since a process may vanish at any moment.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A newline at the very end adds no extra entry, but a blank line between others is kept, so an
// empty argument still shows up in a record.
Lines linesOf(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The state letter of /proc/<pid>/stat and its parent, if the process is there.
std::optional<std::pair<char, pid_t>> processState(pid_t pid) {
    const auto stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself hold spaces or a ')', so the last ')'
    // is the one to look for. In "12 (a) b) S 1" the state is then S and the parent 1.
    const auto close = stat ? stat->rfind(')') : std::string::npos;
    if (close == std::string::npos || close + 2 > stat->size()) return std::nullopt;
    char state = 0;
    int parent = 0;
    std::istringstream(stat->substr(close + 2)) >> state >> parent;
    return std::make_pair(state, static_cast<pid_t>(parent));
}

// Checking the parent as well keeps a pid that was reused by an unrelated process from counting. A
// pid that is gone is no zombie either.
bool isOurZombie(pid_t pid) {
    const auto state = processState(pid);
    return state && state->first == 'Z' && state->second == getpid();
}

using test::EnvironmentGuard;

// Gives each test a fresh directory tree as its current directory, with PATH reduced to its bin,
// so only programs the test puts there can be found by name. Tests write scripts with recorder(),
// start them through kernel(), and wait for their output with record().
class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/ks-posix-launch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        for (const char* sub : {"bin", "bin2", "own", "rel", "records"})
            fs::create_directory(root_ / sub);
        oldCwd_ = fs::current_path();
        fs::current_path(root_);
        setenv("PATH", (root_ / "bin").c_str(), 1);
        unsetenv("KSWRITE_TERMINAL");
        setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        setenv("DISPLAY", ":42", 1);
    }
    void TearDown() override {
        // Programs that became a long sleep would outlive the test, so they are killed before
        // their directory is removed.
        for (const pid_t pid : started_) kill(pid, SIGKILL);
        // Leave the tree before deleting it, or the process would be left in a directory that no
        // longer exists.
        fs::current_path(oldCwd_);
        fs::remove_all(root_);
    }

    // The callback holds a pointer to the fixture, so the kernel must not be used after the test
    // ends. Passing false gives the kernel an empty own directory, which leaves PATH as the only
    // place searched.
    PosixKernel kernel(bool withOwnDirectory = true) {
        return PosixKernel([this](int pid) { maximized_.push_back(pid); },
                           withOwnDirectory ? (root_ / "own").string() : std::string());
    }

    void writeFile(const fs::path& path, const std::string& text, fs::perms perms) {
        // The temporary stream is closed at the end of this statement. That matters for scripts
        // started right afterwards, because Linux refuses to execute a file still open for
        // writing.
        std::ofstream(path) << text;
        fs::permissions(path, perms);
    }

    // A program that writes its pid and then its arguments, one a line, to records/<tag>, and
    // then either ends or becomes a long sleep.
    fs::path recorder(const fs::path& directory, const std::string& name, const std::string& tag,
                      bool stays = false) {
        const fs::path record = root_ / "records" / tag;
        // The script sets its own PATH because the fixture's has no mv or sleep. Writing to a .tmp
        // name and then renaming makes the record appear complete or not at all. With exec, the
        // sleep keeps the pid that was recorded.
        writeFile(directory / name,
                  "#!/bin/sh\nPATH=/usr/bin:/bin\n{ echo $$; for a in \"$@\"; do printf '%s\\n' "
                  "\"$a\"; done; } > '" +
                      record.string() + ".tmp'\nmv '" + record.string() + ".tmp' '" +
                      record.string() + "'\n" + (stays ? "exec sleep 60\n" : ""),
                  fs::perms::owner_all);
        return directory / name;
    }

    // pid first, then the arguments; nullopt if the program never ran.
    std::optional<Lines> record(const std::string& tag) {
        const fs::path path = root_ / "records" / tag;
        // Since records arrive by rename, existence alone proves the content is whole, and the
        // read below can be dereferenced.
        if (!eventually([&] { return fs::exists(path); })) return std::nullopt;
        return linesOf(*readFile(path));
    }

    fs::path root_;
    fs::path oldCwd_;
    // Pids passed to the kernel's callback, in the order of the calls.
    std::vector<int> maximized_;
    std::vector<pid_t> started_;
    // As members, the guards are constructed before SetUp changes these variables and destroyed
    // only after TearDown.
    EnvironmentGuard path_{"PATH"};
    EnvironmentGuard terminal_{"KSWRITE_TERMINAL"};
    EnvironmentGuard runtime_{"XDG_RUNTIME_DIR"};
    EnvironmentGuard display_{"DISPLAY"};
};

TEST_F(Launch, ArgumentsArriveLiterallyWithoutAShell) {
    recorder(root_ / "bin", "prog", "prog");
    std::ofstream(root_ / "x") << "keep";
    auto k = kernel();
    const int result =
        k.WinExec(R"(prog "a b" c; rm -rf x | y $(z) && w > out `q` "say \"hi\"" "" C:\DOCS\)", 1);
    EXPECT_GE(result, 32);
    EXPECT_LT(result, 32 + 32000);
    const auto lines = record("prog");
    ASSERT_TRUE(lines);
    // The first line is the pid, so the arguments start at the second.
    const Lines arguments(lines->begin() + 1, lines->end());
    EXPECT_EQ(arguments, (Lines{"a b", "c;", "rm", "-rf", "x", "|", "y", "$(z)", "&&", "w", ">",
                                "out", "`q`", R"(say "hi")", "", R"(C:\DOCS\)"}));
    // A shell in between would have run the rm after the semicolon and created "out" through the
    // redirection.
    EXPECT_TRUE(fs::exists(root_ / "x"));
    EXPECT_FALSE(fs::exists(root_ / "out"));
}

// A NUL would end its argument early: the program would get part of a word.
TEST_F(Launch, ALineWithANulStartsNothing) {
    recorder(root_ / "bin", "rec", "rec");
    recorder(root_ / "bin", "sentinel", "sentinel");
    auto k = kernel();
    // The length is given because a plain literal would stop at the NUL: five characters, the NUL
    // and three more make 9.
    EXPECT_LT(k.WinExec(std::string("rec a\0b c", 9), 1), 32);
    EXPECT_GE(k.WinExec("sentinel", 1), 32);
    // Waiting for a program started later gives "rec" time to leave a record, so its absence
    // afterwards means something.
    ASSERT_TRUE(record("sentinel"));
    EXPECT_FALSE(fs::exists(root_ / "records" / "rec"));
}

TEST_F(Launch, SearchesAbsolutePathEntriesInOrderThenTheOwnDirectory) {
    recorder(root_ / "bin", "first", "first-bin");
    recorder(root_ / "bin2", "first", "first-bin2");
    recorder(root_ / "own", "ownprog", "ownprog");
    recorder(root_ / "bin2", "later", "later-bin2");
    writeFile(root_ / "bin" / "later", "#!/bin/sh\n", fs::perms::owner_read);  // not executable
    // The empty, "rel" and "." entries must be skipped, leaving bin and then bin2, whose trailing
    // slash must do no harm.
    setenv("PATH",
           ("::rel:.:" + (root_ / "bin").string() + ":" + (root_ / "bin2").string() + "/").c_str(),
           1);
    auto k = kernel();

    EXPECT_GE(k.WinExec("first", 1), 32);
    EXPECT_TRUE(record("first-bin"));
    EXPECT_FALSE(fs::exists(root_ / "records" / "first-bin2"));

    // The file in bin lacks execute permission, so the search has to go on to bin2 instead of
    // stopping at the first name that matches.
    EXPECT_GE(k.WinExec("later", 1), 32);
    EXPECT_TRUE(record("later-bin2"));

    EXPECT_GE(k.WinExec("ownprog", 1), 32);
    EXPECT_TRUE(record("ownprog"));

    const auto absolute = recorder(root_ / "rel", "byPath", "byPath");
    EXPECT_GE(k.WinExec(absolute.string() + " z", 1), 32);
    const auto lines = record("byPath");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->back(), "z");
}

TEST_F(Launch, NeverSearchesTheCurrentDirectoryOrRelativeEntries) {
    recorder(root_, "here", "here");            // in the current directory
    recorder(root_ / "rel", "inrel", "inrel");  // only under a relative PATH entry
    setenv("PATH", ("rel:.::" + (root_ / "bin").string()).c_str(), 1);
    auto k = kernel(false);
    // Relative paths with a slash are refused just like bare names: each gives 2, file not found,
    // even where the file exists.
    for (const char* line : {"here", "inrel", "./here", "rel/inrel", "../rel/inrel"}) {
        EXPECT_EQ(k.WinExec(line, 1), 2) << line;
    }
    setenv("PATH", "", 1);
    EXPECT_EQ(k.WinExec("here", 1), 2);
    EXPECT_FALSE(fs::exists(root_ / "records" / "here"));
    EXPECT_FALSE(fs::exists(root_ / "records" / "inrel"));
}

TEST_F(Launch, FailuresGiveWindowsErrorNumbers) {
    writeFile(root_ / "bin" / "noexec", "#!/bin/sh\n",
              fs::perms::owner_read | fs::perms::owner_write);
    // Executable but with no #! line, so the system cannot run it. Handing such a file to a shell,
    // as execvp does, would make this start succeed.
    writeFile(root_ / "bin" / "text", "just some words\n", fs::perms::owner_all);
    // The literal is split because \x7f would otherwise take the E of ELF as another hex digit.
    writeFile(root_ / "bin" / "notelf",
              std::string("\x7f"
                          "ELF garbage",
                          12),
              fs::perms::owner_all);
    fs::create_directory(root_ / "bin" / "adir");
    const std::string bin = (root_ / "bin").string();
    // 2 is file not found, 3 path not found, 5 access denied and 11 bad format. A missing last
    // name gives 2, while a missing directory, or a plain file used as one, gives 3. A PATH match
    // that cannot be executed gives 5 rather than 2.
    const std::pair<std::string, int> cases[] = {
        {"", 2},
        {"   \t", 2},
        {"missing", 2},
        {"missing.exe arg", 2},
        {bin + "/missing", 2},
        {bin + "/nodir/prog", 3},
        {bin + "/noexec/prog", 3},
        {"noexec", 5},
        {bin + "/noexec", 5},
        {"adir", 5},
        {bin + "/adir", 5},
        {"text", 11},
        {bin + "/text", 11},
        {"notelf", 11},
    };
    auto k = kernel(false);
    for (const auto& [line, expected] : cases) {
        // Show code 3 is used so that the check after the loop proves a failed start never reaches
        // the callback.
        EXPECT_EQ(k.WinExec(line, 3), expected) << line;
    }
    EXPECT_TRUE(maximized_.empty());
}

TEST_F(Launch, MaximizeGetsThePidForShowCodeThreeOnly) {
    recorder(root_ / "bin", "prog", "normal");
    auto k = kernel();
    EXPECT_GE(k.WinExec("prog", 1), 32);
    // Besides checking the start, this waits until the first script has written its record. The
    // next recorder() overwrites the same file, which a shell still starting up might read.
    ASSERT_TRUE(record("normal"));
    EXPECT_TRUE(maximized_.empty());

    recorder(root_ / "bin", "prog", "maximized");
    const int result = k.WinExec("prog", 3);
    const auto lines = record("maximized");
    ASSERT_TRUE(lines);
    ASSERT_EQ(maximized_.size(), 1u);
    EXPECT_EQ(std::to_string(maximized_[0]), lines->front());
    // The result stays between 32 and 32031 for any pid: 70000 gives 32 + 6000 = 6032, and 32000
    // gives 32.
    EXPECT_EQ(result, 32 + maximized_[0] % 32000);

    recorder(root_ / "bin", "prog", "without-callback");
    PosixKernel withoutCallback({}, {});
    EXPECT_GE(withoutCallback.WinExec("prog", 3), 32);
    EXPECT_TRUE(record("without-callback"));
}

TEST_F(Launch, ChildIsDetachedWithOnlyTheStandardDescriptors) {
    recorder(root_ / "bin", "stay", "stay", true);
    const int leaky = open((root_ / "x").c_str(), O_RDWR | O_CREAT, 0600);  // no O_CLOEXEC
    ASSERT_GE(leaky, 3);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t oldMask;
    // A blocked signal mask and ignored signals both survive exec, so the child would inherit them
    // unless the launcher resets them.
    pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldUsr2 {};
    sigaction(SIGUSR2, &ignore, &oldUsr2);

    std::optional<PosixKernel> k(std::in_place, [this](int pid) { maximized_.push_back(pid); });
    const int started = k->WinExec("stay", 3);

    // Undo the changes to this process before any assertion can return early, or later tests would
    // run with them.
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGUSR2, &oldUsr2, nullptr);
    close(leaky);
    ASSERT_GE(started, 32);
    ASSERT_EQ(maximized_.size(), 1u);
    const pid_t pid = maximized_[0];
    // Registered before the remaining assertions, so TearDown ends the sleep even if one of them
    // fails.
    started_.push_back(pid);
    const std::string proc = "/proc/" + std::to_string(pid);
    // Until the script's exec the pid is still the shell, which holds descriptors of its own; the
    // name "sleep" marks the point where checking can begin.
    ASSERT_TRUE(eventually([&] { return readFile(proc + "/comm").value_or("") == "sleep\n"; }));

    // Just after its exec the program may itself hold a descriptor for a moment (the loader
    // reading a library, the locale files): a leaked one stays.
    std::vector<std::string> extra;
    const bool onlyStandard = eventually([&] {
        // Cleared on each try, so a failure message lists only what the last look found.
        extra.clear();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(proc + "/fd", ec)) {
            const std::string fd = entry.path().filename().string();
            if (std::stoi(fd) >= 3)
                extra.push_back(fd + " -> " + fs::read_symlink(entry, ec).string());
        }
        return !ec && extra.empty();
    });
    EXPECT_TRUE(onlyStandard) << "descriptors leaked: " << ::testing::PrintToString(extra);

    // A process whose session id is its own pid leads a new session, so it is no longer in the
    // test's session.
    EXPECT_EQ(getsid(pid), pid);
    const auto status = linesOf(readFile(proc + "/status").value_or(""));
    for (const char* field : {"SigBlk:", "SigIgn:"}) {
        const auto line = std::find_if(status.begin(), status.end(), [&](const std::string& l) {
            return l.rfind(field, 0) == 0;
        });
        ASSERT_NE(line, status.end());
        // glibc keeps its two internal signals (32, 33) out of reach of posix_spawn's reset.
        std::uint64_t internal = 0;
        // These masks are hexadecimal, with signal n at bit n - 1. With SIGRTMIN at 34 the loop
        // sets bits 31 and 32, which is 0x180000000.
        for (int sig = 32; sig < SIGRTMIN; ++sig) internal |= std::uint64_t{1} << (sig - 1);
        const std::uint64_t bits =
            std::stoull(line->substr(std::string(field).size()), nullptr, 16);
        EXPECT_EQ(bits & ~internal, 0u) << *line;
    }
}

TEST_F(Launch, EndedChildrenLeaveNoZombieAndOtherChildrenAreLeftAlone) {
    writeFile(root_ / "bin" / "quick", "#!/bin/sh\nexit 3\n", fs::perms::owner_all);
    const pid_t own = fork();
    ASSERT_GE(own, 0);
    if (own == 0) _exit(7);
    // If an assertion returns early, this still collects the forked child. WNOHANG keeps it from
    // blocking, and after the normal waitpid below the extra call merely fails.
    struct Reap {
        pid_t pid;
        ~Reap() { waitpid(pid, nullptr, WNOHANG); }
    } reapOnFailure{own};

    auto k = kernel();
    // Show code 3 is what collects the pids to check.
    for (int i = 0; i < 20; ++i) ASSERT_GE(k.WinExec("quick", 3), 32);
    ASSERT_EQ(maximized_.size(), 20u);
    EXPECT_TRUE(eventually([&] {
        return std::none_of(maximized_.begin(), maximized_.end(),
                            [](int pid) { return isOurZombie(pid); });
    })) << "a started program was left a zombie";

    int status = 0;
    // Had the kernel waited for any child instead of just its own, the exit status would be gone
    // and this call would return -1.
    ASSERT_EQ(waitpid(own, &status, 0), own) << "a child not started by WinExec was reaped";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

// Adds nothing to the fixture; it only groups the Shell tests under a suite name of their own.
class DosSession : public Launch {};

TEST_F(DosSession, StartsCommandComWhenThereIsOne) {
    recorder(root_ / "bin", "command.com", "command");
    recorder(root_ / "bin", "x-terminal-emulator", "terminal");
    auto k = kernel();
    PosixShellService shell(k);
    EXPECT_GE(shell.Shell("command.com", 3), 32);
    const auto lines = record("command");
    ASSERT_TRUE(lines);
    ASSERT_EQ(maximized_.size(), 1u);
    EXPECT_EQ(std::to_string(maximized_[0]), lines->front());
    EXPECT_FALSE(fs::exists(root_ / "records" / "terminal"));
}

TEST_F(DosSession, OpensTheDefaultTerminalOtherwise) {
    // Placed in the own directory, not in PATH, so this also shows that the terminal is looked up
    // there.
    recorder(root_ / "own", "x-terminal-emulator", "terminal");
    auto k = kernel();
    PosixShellService shell(k);
    setenv("KSWRITE_TERMINAL", "  ", 1);  // blank counts as not set
    EXPECT_GE(shell.Shell("command.com", 1), 32);
    const auto lines = record("terminal");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 1u);  // no arguments: it runs the user's shell
    EXPECT_TRUE(maximized_.empty());
}

TEST_F(DosSession, TerminalNamedByTheEnvironmentIsSplitLikeACommandLine) {
    fs::create_directory(root_ / "my apps");
    const auto program = recorder(root_ / "my apps", "term", "chosen");
    recorder(root_ / "bin", "x-terminal-emulator", "default");
    // The quotes allow a program path with a space. The closing quote after "a b" does not end the
    // word, so ;x joins it and the second argument is "a b;x".
    setenv("KSWRITE_TERMINAL", ("\"" + program.string() + "\" -e \"a b\";x").c_str(), 1);
    auto k = kernel();
    PosixShellService shell(k);
    EXPECT_GE(shell.Shell("command.com", 3), 32);
    const auto lines = record("chosen");
    ASSERT_TRUE(lines);
    EXPECT_EQ(Lines(lines->begin() + 1, lines->end()), (Lines{"-e", "a b;x"}));
    ASSERT_EQ(maximized_.size(), 1u);
    EXPECT_EQ(std::to_string(maximized_[0]), lines->front());
    EXPECT_FALSE(fs::exists(root_ / "records" / "default"));
}

TEST_F(DosSession, BelowThirtyTwoWhenNothingCanStart) {
    // Neither bin nor own holds any program here, so both command.com and the default terminal are
    // missing.
    auto k = kernel();
    PosixShellService shell(k);
    EXPECT_LT(shell.Shell("command.com", 3), 32);
    setenv("KSWRITE_TERMINAL", "no-such-terminal -e sh", 1);
    EXPECT_LT(shell.Shell("command.com", 3), 32);
    EXPECT_TRUE(maximized_.empty());
}

}  // namespace
}  // namespace ks::platform::posix
