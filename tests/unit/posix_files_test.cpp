// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dos_names.h"

namespace ks::platform::posix {
namespace {

using Names = std::vector<std::string>;
using Listing = std::vector<std::pair<std::string, Names>>;

Listing walkAll(FileSystem& fs, const DosPath& start, const std::string& mask) {
    Listing out;
    auto w = fs.Walk(start, mask);
    if (!w) return out;
    FoundDir dir;
    Names names;
    while (w->Next(&dir, &names)) out.emplace_back(dir.path(), names);
    return out;
}

// The directory as a walk started there finds it.
FoundDir foundDir(FileSystem& fs, const DosPath& path) {
    auto w = fs.Walk(path, "*.*");
    FoundDir dir;
    Names names;
    if (!w || !w->Next(&dir, &names)) ADD_FAILURE() << "no walk of " << path;
    return dir;
}

void makeDir(const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0) << p; }
void makeFile(const std::string& p) {
    const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << p;
    ::close(fd);
}
void makeLink(const std::string& target, const std::string& p) {
    ASSERT_EQ(::symlink(target.c_str(), p.c_str()), 0) << p;
}
bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}
bool isDir(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs f in a forked child and returns its exit code (f's result), 128+ on a signal.
int inChild(const std::function<int()>& f) {
    const pid_t pid = ::fork();
    if (pid == 0) _exit(f());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
constexpr int kSkip = 77;

// base/
//   drive/      drive C: (root)
//   outside/    beside the drive: victim.wri
//   docs2/      drive D:, a second root
// drive E: is mapped to base/missing.
class PosixFiles : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ks_files_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        base = tmpl;
        ::chmod(base.c_str(), 0755);  // reachable by the unprivileged child below
        root = base + "/drive";
        makeDir(root);
        makeDir(base + "/outside");
        makeFile(base + "/outside/victim.wri");
        makeFile(base + "/outside.wri");
        makeDir(base + "/docs2");
        DriveMap m;
        m.roots['c'] = root;
        m.roots['d'] = base + "/docs2";
        m.roots['e'] = base + "/missing";
        fs = std::make_unique<PosixFileSystem>(m);
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd = cwd;
        std::free(cwd);
    }
    void TearDown() override {
        ASSERT_EQ(::chdir(savedCwd.c_str()), 0);
        // rm copes with trees deeper than PATH_MAX.
        std::system(("rm -rf '" + base + "'").c_str());
    }

    // The tree of the walk tests, with its awkward cases.
    void buildTree() {
        makeFile(root + "/b.wri");
        makeFile(root + "/A.WRI");
        makeFile(root + "/c.Wri");
        makeFile(root + "/note.txt");
        makeFile(root + "/\xff\xfe.wri");       // not UTF-8
        makeLink("A.WRI", root + "/link.wri");  // a link to a file is found like the file
        makeLink("gone", root + "/dangling.wri");
        makeDir(root + "/dir.wri");  // a directory is no match, but is walked
        makeDir(root + "/Sub");
        makeFile(root + "/Sub/x.wri");
        makeDir(root + "/Sub/deep");
        makeFile(root + "/Sub/deep/y.WRI");
        makeLink("..", root + "/Sub/up");  // loops: never descended
        makeLink(".", root + "/loop");
        makeLink(base + "/outside", root + "/linkdir");
        makeDir(root + "/a");
        makeFile(root + "/a/z.wri");
        makeDir(root +
                "/\xff"
                "dir");
        makeFile(root +
                 "/\xff"
                 "dir/q.wri");
        ::mkfifo((root + "/fifo.wri").c_str(), 0644);  // not an ordinary file
    }

    std::string base, root, savedCwd;
    std::unique_ptr<PosixFileSystem> fs;
};

TEST_F(PosixFiles, WalkOrderMatchesAndLoops) {
    buildTree();
    const Listing want = {
        {"C:\\", {"A.WRI", "b.wri", "c.Wri", "link.wri", "\xff\xfe.wri"}},
        {"C:\\a", {"z.wri"}},
        {"C:\\dir.wri", {}},
        {"C:\\Sub", {"x.wri"}},
        {"C:\\Sub\\deep", {"y.WRI"}},
        {"C:\\\xff"
         "dir",
         {"q.wri"}},
    };
    EXPECT_EQ(walkAll(*fs, "C:\\", "*.wri"), want);

    // Typed in another case, the start is found and named as on disk.
    const Listing sub = {{"C:\\Sub", {"x.wri"}}, {"C:\\Sub\\deep", {"y.WRI"}}};
    EXPECT_EQ(walkAll(*fs, "c:/sub", "*.WRI"), sub);

    // "*.*" is every ordinary file, names without a dot included.
    const Listing every = walkAll(*fs, "C:\\a", "*.*");
    EXPECT_EQ(every, (Listing{{"C:\\a", {"z.wri"}}}));
    const Listing all = walkAll(*fs, "C:\\", "*.*");
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].second,
              (Names{"A.WRI", "b.wri", "c.Wri", "link.wri", "note.txt", "\xff\xfe.wri"}));

    EXPECT_EQ(fs->Walk("C:\\missing", "*.*"), nullptr);
    EXPECT_EQ(fs->Walk("C:\\loop", "*.*"), nullptr);
    EXPECT_EQ(fs->Walk("A:\\", "*.*"), nullptr);
}

TEST_F(PosixFiles, WalkSkipsADirectoryThatVanishes) {
    for (const char* d : {"/a", "/a/a1", "/b", "/b/b1", "/c"}) makeDir(root + d);
    makeFile(root + "/b/b1/f.wri");
    makeFile(root + "/c/g.wri");
    auto w = fs->Walk("C:\\", "*.wri");
    ASSERT_NE(w, nullptr);
    FoundDir dir;
    Names names;
    Listing got;
    ASSERT_TRUE(w->Next(&dir, &names));
    got.emplace_back(dir.path(), names);
    ASSERT_TRUE(w->Next(&dir, &names));
    got.emplace_back(dir.path(), names);
    // b goes between two steps, after the walk has listed it as a subdirectory of C:\.
    std::filesystem::remove_all(root + "/b");
    while (w->Next(&dir, &names)) got.emplace_back(dir.path(), names);
    const Listing want = {{"C:\\", {}}, {"C:\\a", {}}, {"C:\\a\\a1", {}}, {"C:\\c", {"g.wri"}}};
    EXPECT_EQ(got, want);
}

// The unreadable case: root cannot make a directory it cannot read, so an unprivileged child
// meets one it does not own.
TEST_F(PosixFiles, WalkSkipsAnUnreadableDirectory) {
    for (const char* d : {"/a", "/locked", "/z"}) makeDir(root + d);
    makeFile(root + "/locked/secret.wri");
    makeFile(root + "/z/z.wri");
    ASSERT_EQ(::chmod((root + "/locked").c_str(), 0700), 0);
    const int rc = inChild([&] {
        const bool wasRoot = ::geteuid() == 0;
        if (wasRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return kSkip;
        if (!wasRoot && ::chmod((root + "/locked").c_str(), 0) != 0) return kSkip;
        const Listing want = {{"C:\\", {}}, {"C:\\a", {}}, {"C:\\z", {"z.wri"}}};
        return walkAll(*fs, "C:\\", "*.wri") == want ? 0 : 1;
    });
    ::chmod((root + "/locked").c_str(), 0700);
    if (rc == kSkip) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(rc, 0);
}

// A directory met twice through bind mounts, one of them a loop back to the root. Needs root
// and a mount namespace of the child's own, so nothing is mounted outside the test.
TEST_F(PosixFiles, WalkVisitsABindMountedDirectoryOnce) {
    for (const char* d : {"/A", "/A/inner", "/A/back", "/B"}) makeDir(root + d);
    makeFile(root + "/A/inner/f.wri");
    const int rc = inChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return kSkip;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kSkip;
        if (::mount((root + "/A").c_str(), (root + "/B").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return kSkip;
        if (::mount(root.c_str(), (root + "/A/back").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return kSkip;
        const Listing want = {{"C:\\", {}}, {"C:\\A", {}}, {"C:\\A\\inner", {"f.wri"}}};
        return walkAll(*fs, "C:\\", "*.wri") == want ? 0 : 1;
    });
    if (rc == kSkip) GTEST_SKIP() << "no mount namespace (needs root)";
    EXPECT_EQ(rc, 0);
}

// Builds a chain of depth directories named "d" below dir (beyond PATH_MAX), each level also
// holding "e/m.wri" when comb is set; returns nothing, fails the test on error.
void buildChain(const std::string& dir, int depth, bool comb) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << i;
        if (comb) {
            ASSERT_EQ(::mkdirat(fd, "e", 0755), 0);
            const int f = ::openat(fd, "e/m.wri", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(f, 0);
            ::close(f);
        }
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int f = ::openat(fd, "bottom.wri", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ::close(f);
    ::close(fd);
}

int openFds() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(PosixFiles, WalkFiveThousandLevels) {
    constexpr int kDepth = 5000;
    buildChain(root, kDepth, false);
    auto w = fs->Walk("C:\\", "*.wri");
    ASSERT_NE(w, nullptr);
    FoundDir dir;
    Names names;
    int dirs = 0;
    int fds = 0;
    while (w->Next(&dir, &names)) {
        ++dirs;
        if (dirs == kDepth) fds = openFds();
        if (!names.empty()) {
            EXPECT_EQ(names, Names{"bottom.wri"});
            EXPECT_EQ(dir.path().size(), 2 + 2 * kDepth);  // "C:" + "\d" per level
        }
    }
    EXPECT_EQ(dirs, kDepth + 1);
    EXPECT_LT(fds, 40);  // a chain keeps no fd per level
}

// Every level keeps a subdirectory still to visit, so the fds along the path outgrow the cap
// and the walk has to reopen ancestors by name on its way back up.
TEST_F(PosixFiles, WalkDeepCombReopensAncestors) {
    constexpr int kDepth = 3000;
    buildChain(root, kDepth, true);
    auto w = fs->Walk("C:\\", "*.wri");
    ASSERT_NE(w, nullptr);
    FoundDir dir;
    Names names;
    int dirs = 0, matches = 0, maxFds = 0;
    std::string previousE;
    bool ordered = true;
    while (w->Next(&dir, &names)) {
        ++dirs;
        const DosPath path = dir.path();
        matches += static_cast<int>(names.size());
        if (dirs % 500 == 0) maxFds = std::max(maxFds, openFds());
        if (path.size() >= 2 && path.compare(path.size() - 2, 2, "\\e") == 0) {
            // The e's come deepest first, each one level above the one before.
            if (!previousE.empty() && path.size() + 2 != previousE.size()) ordered = false;
            previousE = path;
            if (names != Names{"m.wri"}) ordered = false;
        }
    }
    EXPECT_EQ(dirs, 2 * kDepth + 1);
    EXPECT_EQ(matches, kDepth + 1);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(previousE, "C:\\e");
    EXPECT_LT(maxFds, 120);
}

// Reader threads read ahead of the walk; what it reports stays the same however many there
// are: the order, the real bytes of names, links never descended, and a directory removed
// after the walk has started (perhaps after a reader has read it) is not listed.
TEST_F(PosixFiles, ReaderThreadsKeepTheWalksOrderAndIdentityRules) {
    const Listing want = {
        {"C:\\", {"A.WRI", "b.wri", "c.Wri", "link.wri", "\xff\xfe.wri"}},
        {"C:\\a", {"z.wri"}},
        {"C:\\dir.wri", {}},
        {"C:\\Sub", {"x.wri"}},
        {"C:\\Sub\\deep", {"y.WRI"}},
        {"C:\\w", {}},
        {"C:\\w\\a1", {"a1.wri"}},
        {"C:\\w\\B2", {}},
        {"C:\\w\\B2\\inner", {"i.wri", "J.wri"}},
        {"C:\\w\\C3", {"c3.WRI"}},
        {"C:\\w\\d4", {"d4.wri"}},
        {"C:\\w\\E5", {}},
        {"C:\\w\\E5\\\xe9", {"\xe9.wri"}},
        {"C:\\w\\f6", {"f6.wri"}},
        {"C:\\\xff"
         "dir",
         {"q.wri"}},
    };
    for (const int readers : {0, 1, 2, 8}) {
        SCOPED_TRACE(readers);
        std::filesystem::remove_all(root);
        makeDir(root);
        buildTree();
        for (const char* d : {"/w", "/w/a1", "/w/B2", "/w/B2/inner", "/w/C3", "/w/d4", "/w/E5",
                              "/w/E5/\xe9", "/w/f6", "/gone", "/gone/inner", "/gone/inner/more"})
            makeDir(root + d);
        for (const char* f : {"/w/a1/a1.wri", "/w/B2/inner/J.wri", "/w/B2/inner/i.wri",
                              "/w/C3/c3.WRI", "/w/d4/d4.wri", "/w/E5/\xe9/\xe9.wri", "/w/f6/f6.wri",
                              "/gone/g.wri", "/gone/inner/more/h.wri"})
            makeFile(root + f);
        makeLink("../..", root + "/w/B2/up");
        fs->SetWalkReaders(readers);
        auto w = fs->Walk("C:\\", "*.wri");
        ASSERT_NE(w, nullptr);
        FoundDir dir;
        Names names;
        Listing got;
        ASSERT_TRUE(w->Next(&dir, &names));
        got.emplace_back(dir.path(), names);
        std::filesystem::remove_all(root + "/gone");
        while (w->Next(&dir, &names)) got.emplace_back(dir.path(), names);
        EXPECT_EQ(got, want);
    }
}

// The threads of the current process named name.
int threadsNamed(const std::string& name) {
    int n = 0;
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(t.path() / "comm");
        std::string c;
        if (std::getline(comm, c) && c == name) ++n;
    }
    return n;
}

// A search cancelled halfway ends its readers with it: they are joined when the walk goes,
// whatever they were reading.
TEST_F(PosixFiles, NoReaderThreadOutlivesACancelledWalk) {
    buildChain(root, 200, true);
    makeDir(root + "/wide");
    for (int i = 0; i < 300; ++i) makeDir(root + "/wide/d" + std::to_string(i));
    ASSERT_EQ(threadsNamed("ks-walk-reader"), 0);
    fs->SetWalkReaders(4);
    auto w = fs->Walk("C:\\", "*.wri");
    ASSERT_NE(w, nullptr);
    FoundDir dir;
    Names names;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(w->Next(&dir, &names));
    EXPECT_EQ(threadsNamed("ks-walk-reader"), 4);
    w.reset();
    // Joined: each has returned; the kernel lets go of a task a moment after that.
    for (int i = 0; i < 100000 && threadsNamed("ks-walk-reader") > 0; ++i)
        std::this_thread::yield();
    EXPECT_EQ(threadsNamed("ks-walk-reader"), 0);

    // A walk that ends by itself keeps none either, nor does one of a single directory.
    auto whole = fs->Walk("C:\\wide", "*.*");
    ASSERT_NE(whole, nullptr);
    int dirs = 0;
    while (whole->Next(&dir, &names)) ++dirs;
    EXPECT_EQ(dirs, 301);
    whole.reset();
    for (int i = 0; i < 100000 && threadsNamed("ks-walk-reader") > 0; ++i)
        std::this_thread::yield();
    EXPECT_EQ(threadsNamed("ks-walk-reader"), 0);
}

// The dialog may drop a walk at any directory (cancel, closing): nothing stays open.
TEST_F(PosixFiles, WalkStoppedHalfwayLeavesNoFd) {
    buildChain(root, 300, true);
    const int before = openFds();
    auto w = fs->Walk("C:\\", "*.wri");
    ASSERT_NE(w, nullptr);
    FoundDir dir;
    Names names;
    for (int i = 0; i < 250; ++i) ASSERT_TRUE(w->Next(&dir, &names));
    EXPECT_GT(openFds(), before);
    w.reset();
    EXPECT_EQ(openFds(), before);
}

// A directory too large to read at once pauses for the caller while it is read, is listed
// whole and in listing order; a pause that says stop ends the walk.
TEST_F(PosixFiles, ALargeDirectoryPausesAndIsListedWholeInOrder) {
    makeDir(root + "/big");
    makeDir(root + "/next");
    makeFile(root + "/next/n.wri");
    Names want;
    const char* stems[] = {"a",        "A",  "ab", "Ab", "abcdefgh", "ABCDEFGH", "abcdefghi",
                           "abcdefgH", "b_", "b-", "B0", "\xc3\xa9", "z"};
    for (int i = 0; i < 17000; ++i) {
        const std::string name = std::string(stems[i % std::size(stems)]) + std::to_string(i / 13);
        makeFile(root + "/big/" + name + ".wri");
        want.push_back(name + ".wri");
    }
    std::sort(want.begin(), want.end(),
              [](const std::string& a, const std::string& b) { return dos::nameLess(a, b); });

    auto w = fs->Walk("C:\\big", "*.wri");
    ASSERT_NE(w, nullptr);
    int pauses = 0;
    w->SetPause([&] { return ++pauses > 0; });
    FoundDir dir;
    Names names;
    ASSERT_TRUE(w->Next(&dir, &names));
    EXPECT_GE(pauses, 1);
    EXPECT_EQ(names, want);

    auto stopped = fs->Walk("C:\\", "*.wri");
    ASSERT_NE(stopped, nullptr);
    stopped->SetPause([] { return false; });
    ASSERT_TRUE(stopped->Next(&dir, &names));   // C:\ is small
    EXPECT_FALSE(stopped->Next(&dir, &names));  // big: stopped inside
    EXPECT_FALSE(stopped->Next(&dir, &names));  // and stays stopped
}

TEST_F(PosixFiles, DrivesCurDirResolveAndSubDirs) {
    buildTree();
    EXPECT_EQ(fs->Drives(), (std::vector<char>{'c', 'd', 'e'}));

    ASSERT_EQ(::chdir((root + "/Sub/deep").c_str()), 0);
    EXPECT_EQ(fs->CurDir(), "C:\\Sub\\deep");
    struct Case {
        std::string typed;
        FsResult code;
        std::string canonical;
    } cases[] = {
        {"C:\\", FsResult::Ok, "C:\\"},
        {"c:", FsResult::Ok, "C:\\Sub\\deep"},  // the current directory of the current drive
        {"", FsResult::Ok, "C:\\Sub\\deep"},
        {"..", FsResult::Ok, "C:\\Sub"},
        {"..\\..\\..\\..", FsResult::Ok, "C:\\"},
        {"\\a", FsResult::Ok, "C:\\a"},
        {"c:/sub\\DEEP/", FsResult::Ok, "C:\\Sub\\deep"},
        {"C:\\SUB\\.\\DEEP\\..", FsResult::Ok, "C:\\Sub"},
        {"C:\\\xff"
         "DIR",
         FsResult::Ok,
         "C:\\\xff"
         "dir"},
        {"D:", FsResult::Ok, "D:\\"},  // another drive: its root
        {"C:\\loop", FsResult::PathNotFound, ""},
        {"C:\\linkdir", FsResult::PathNotFound, ""},
        {"C:\\Sub\\up", FsResult::PathNotFound, ""},
        {"C:\\A.WRI", FsResult::PathNotFound, ""},
        {"C:\\missing\\x", FsResult::PathNotFound, ""},
        {std::string("C:\\a\0b", 6), FsResult::PathNotFound, ""},
        {"A:\\", FsResult::DeviceUnavailable, ""},
        {"E:\\", FsResult::DiskNotReady, ""},
    };
    for (const Case& c : cases) {
        DosPath got;
        EXPECT_EQ(fs->ResolveDir(c.typed, &got), c.code) << c.typed;
        if (c.code == FsResult::Ok) {
            EXPECT_EQ(got, c.canonical) << c.typed;
        }
    }

    std::vector<DosPath> subs;
    ASSERT_EQ(fs->SubDirs("C:\\", &subs), FsResult::Ok);
    EXPECT_EQ(subs, (std::vector<DosPath>{"C:\\a", "C:\\dir.wri", "C:\\Sub",
                                          "C:\\\xff"
                                          "dir"}));
    ASSERT_EQ(fs->SubDirs("C:\\Sub", &subs), FsResult::Ok);
    EXPECT_EQ(subs, (std::vector<DosPath>{"C:\\Sub\\deep"}));
    EXPECT_EQ(fs->SubDirs("A:\\", &subs), FsResult::DeviceUnavailable);
    EXPECT_EQ(fs->SubDirs("E:\\", &subs), FsResult::DiskNotReady);
    EXPECT_EQ(fs->SubDirs("C:\\nope", &subs), FsResult::PathNotFound);

    // Outside every drive: the root of the first ready one. The longest root wins.
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(fs->CurDir(), "C:\\");
    DriveMap nested = fs->drives();
    nested.roots['f'] = root + "/Sub";
    PosixFileSystem inner(nested);
    ASSERT_EQ(::chdir((root + "/Sub/deep").c_str()), 0);
    EXPECT_EQ(inner.CurDir(), "F:\\deep");
    DriveMap none;
    none.roots['e'] = base + "/missing";
    EXPECT_EQ(PosixFileSystem(none).CurDir(), "");
}

TEST_F(PosixFiles, KillRemovesExactlyTheFileFoundWhereItWasFound) {
    buildTree();
    const Listing before = walkAll(*fs, "C:\\", "*.*");
    const FoundDir top = foundDir(*fs, "C:\\");
    EXPECT_EQ(top.drive, 'c');
    EXPECT_TRUE(top.names.empty());
    ASSERT_EQ(fs->Kill(top, "b.wri"), FsResult::Ok);
    EXPECT_FALSE(exists(root + "/b.wri"));
    Listing after = walkAll(*fs, "C:\\", "*.*");
    Listing expected = before;
    std::erase(expected[0].second, "b.wri");
    EXPECT_EQ(after, expected);

    ASSERT_EQ(fs->Kill(top, "\xff\xfe.wri"), FsResult::Ok);  // acted on by its bytes
    EXPECT_FALSE(exists(root + "/\xff\xfe.wri"));
    ASSERT_EQ(fs->Kill(top, "link.wri"), FsResult::Ok);  // the link, never what it points to
    EXPECT_TRUE(exists(root + "/A.WRI"));

    // Read-only is never deleted, not even by root.
    ASSERT_EQ(::chmod((root + "/c.Wri").c_str(), 0444), 0);
    EXPECT_EQ(fs->Kill(top, "c.Wri"), FsResult::PermissionDenied);
    EXPECT_TRUE(exists(root + "/c.Wri"));

    struct Case {
        std::string name;
        FsResult code;
    } cases[] = {
        {"Sub", FsResult::PathAccess},  // a directory stays
        {"dir.wri", FsResult::PathAccess},
        {"nothere.wri", FsResult::FileNotFound},
        {"B.WRI", FsResult::FileNotFound},  // exactly the listed name
        {"../outside.wri", FsResult::FileNotFound},
        {"..", FsResult::FileNotFound},
        {"", FsResult::FileNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(fs->Kill(top, c.name), c.code) << c.name;
    EXPECT_TRUE(isDir(root + "/Sub"));
    EXPECT_TRUE(isDir(root + "/dir.wri"));
    EXPECT_TRUE(exists(base + "/outside.wri"));
    EXPECT_TRUE(exists(root + "/A.WRI"));
    EXPECT_EQ(fs->Kill(FoundDir{'a', {}, 0, 0}, "x.wri"), FsResult::DeviceUnavailable);
    EXPECT_EQ(fs->Kill(FoundDir{'e', {}, 0, 0}, "x.wri"), FsResult::DiskNotReady);

    // A name that has become a directory since it was listed is not removed.
    const FoundDir a = foundDir(*fs, "C:\\a");
    EXPECT_EQ(a.names, Names{"a"});
    ASSERT_EQ(::unlink((root + "/a/z.wri").c_str()), 0);
    makeDir(root + "/a/z.wri");
    makeFile(root + "/a/z.wri/inside");
    EXPECT_EQ(fs->Kill(a, "z.wri"), FsResult::PathAccess);
    EXPECT_TRUE(exists(root + "/a/z.wri/inside"));

    // The directory it was found in replaced by another of that name, or by a symlink.
    const FoundDir sub = foundDir(*fs, "C:\\Sub");
    ASSERT_EQ(::rename((root + "/Sub").c_str(), (root + "/Old").c_str()), 0);
    makeDir(root + "/Sub");
    makeFile(root + "/Sub/x.wri");
    EXPECT_EQ(fs->Kill(sub, "x.wri"), FsResult::PathNotFound);
    EXPECT_TRUE(exists(root + "/Sub/x.wri"));
    EXPECT_TRUE(exists(root + "/Old/x.wri"));
    std::filesystem::remove_all(root + "/Sub");
    makeLink(base + "/outside", root + "/Sub");
    EXPECT_EQ(fs->Kill(FoundDir{'c', {"Sub"}, 0, 0}, "victim.wri"), FsResult::PathNotFound);
    EXPECT_TRUE(exists(base + "/outside/victim.wri"));
}

TEST_F(PosixFiles, OpenableOnlyWhereTheShownPathTypedReachesTheFile) {
    const std::string longName(250, 'n');
    // root + "/" + names + "/" + name: one byte under PATH_MAX with its NUL, and at it.
    std::vector<std::string> deep;
    std::size_t length = root.size() + 1;
    while (length + 201 < PATH_MAX - 50) {
        deep.emplace_back(200, 'd');
        length += 201;
    }
    const std::string fits(PATH_MAX - 1 - length, 'f');
    struct Case {
        const char* label;
        std::vector<std::string> dirs;
        std::string name;
        bool openable;
    } cases[] = {
        {"plain", {"Docs"}, "a.wri", true},
        {"script characters", {}, "%^+~(){}[].wri", true},
        {"not ASCII", {"\xd0\xb6"}, "caf\xc3\xa9.wri", true},
        {"blank inside", {"my docs "}, "a b.wri", true},
        {"backslash in the name", {"F"}, "sub\\victim.wri", false},
        {"backslash in a directory", {"G", "..\\x"}, "up.wri", false},
        {"newline", {}, "a\nb.wri", false},
        {"tab", {}, "a\tb.wri", false},
        {"carriage return", {}, "a\rb.wri", false},
        {"DEL", {}, "a\x7f.wri", false},
        {"C1 control", {}, "a\xc2\x85.wri", false},
        {"not UTF-8", {}, "\xff\xfe.wri", false},
        {"not UTF-8 directory", {"\xff"}, "a.wri", false},
        {"overlong UTF-8", {}, "\xc0\xaf.wri", false},
        {"trailing blank", {}, "a.wri ", false},
        {"trailing no-break space", {}, "a.wri\xc2\xa0", false},
        {"long name", {}, longName, true},
        {"just under the host's limit", deep, fits, true},
        {"at the host's limit", deep, fits + "f", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs->Openable(FoundDir{'c', c.dirs, 0, 0}, c.name) == ByTypedPath::Opens,
                  c.openable)
            << c.label;
    EXPECT_EQ(fs->Openable(FoundDir{'a', {}, 0, 0}, "a.wri"), ByTypedPath::DoesNotOpen);
}

// Kernel pseudo file systems mounted inside the drive are not walked; a tmpfs there is. In a
// mount namespace of the child's own, so nothing is mounted outside the test.
TEST_F(PosixFiles, WalkLeavesOutPseudoFileSystemsButNotOtherMounts) {
    for (const char* d : {"/plain", "/proc", "/ram", "/dev", "/sys"}) makeDir(root + d);
    makeFile(root + "/plain/p.wri");
    const int rc = inChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return kSkip;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kSkip;
        if (::mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) != 0) return kSkip;
        if (::mount("ks", (root + "/ram").c_str(), "tmpfs", 0, "size=64k") != 0) return kSkip;
        // devtmpfs calls itself tmpfs to statfs; sysfs needs a network namespace it may lack.
        const bool dev = ::mount("devtmpfs", (root + "/dev").c_str(), "devtmpfs", 0, nullptr) == 0;
        const bool sys = ::mount("sysfs", (root + "/sys").c_str(), "sysfs", 0, nullptr) == 0;
        ::mkdir((root + "/ram/in").c_str(), 0755);
        ::close(::open((root + "/ram/in/r.wri").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        Listing want = {
            {"C:\\", {}}, {"C:\\plain", {"p.wri"}}, {"C:\\ram", {}}, {"C:\\ram\\in", {"r.wri"}}};
        if (!dev) want.insert(want.begin() + 1, {"C:\\dev", {}});
        if (!sys) want.push_back({"C:\\sys", {}});
        const Listing got = walkAll(*fs, "C:\\", "*.*");
        if (got != want) {
            for (const auto& [d, n] : got)
                std::fprintf(stderr, "  %s (%zu)\n", d.c_str(), n.size());
            return 1;
        }
        // Started inside one, the walk is where the user asked it to be.
        const Listing proc = walkAll(*fs, "C:\\proc", "*.*");
        return !proc.empty() && proc.front().first == "C:\\proc" ? 0 : 2;
    });
    if (rc == kSkip) GTEST_SKIP() << "no mount namespace or proc mount (needs root)";
    EXPECT_EQ(rc, 0);
}

TEST_F(PosixFiles, MkDirCreatesOneDirectoryInsideTheDrive) {
    buildTree();
    struct Case {
        std::string path;
        FsResult code;
        std::string made;  // below base, when something is made
    } cases[] = {
        {"c:\\LETTERS", FsResult::Ok, "drive/LETTERS"},
        {"c:\\LETTERS", FsResult::PathAccess, ""},
        {"c:\\letters", FsResult::PathAccess, ""},  // the same name to DOS
        {"c:\\letters\\1994", FsResult::Ok, "drive/LETTERS/1994"},
        {"c:\\A.WRI", FsResult::PathAccess, ""},
        {"c:\\nope\\x", FsResult::PathNotFound, ""},
        {"c:\\A.WRI\\x", FsResult::PathNotFound, ""},
        {"c:\\loop\\x", FsResult::PathNotFound, ""},
        {"c:\\linkdir\\x", FsResult::PathNotFound, ""},
        {"c:\\..\\..\\escape", FsResult::Ok, "drive/escape"},
        {"c:\\..\\outside\\x", FsResult::PathNotFound, ""},
        {"c:\\", FsResult::PathAccess, ""},  // the root: nothing is made
        {"c:\\.", FsResult::PathAccess, ""},
        {std::string("c:\\a\0b", 6), FsResult::PathNotFound, ""},
        {"d:\\new/", FsResult::Ok, "docs2/new"},
        {"a:\\x", FsResult::DeviceUnavailable, ""},
        {"e:\\x", FsResult::DiskNotReady, ""},
        {"e:\\", FsResult::DiskNotReady, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs->MkDir(c.path), c.code) << c.path;
        if (!c.made.empty()) {
            EXPECT_TRUE(isDir(base + "/" + c.made)) << c.path;
        }
    }
    EXPECT_FALSE(exists(base + "/escape"));
    EXPECT_FALSE(exists(base + "/outside/x"));
}

TEST_F(PosixFiles, MkDirRefusedByTheFileSystem) {
    makeDir(root + "/ro");
    const int rc = inChild([&] {
        const bool wasRoot = ::geteuid() == 0;
        if (wasRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return kSkip;
        if (!wasRoot && ::chmod((root + "/ro").c_str(), 0555) != 0) return kSkip;
        return static_cast<int>(fs->MkDir("C:\\ro\\x"));
    });
    if (rc == kSkip) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(rc, static_cast<int>(FsResult::PermissionDenied));
    EXPECT_FALSE(exists(root + "/ro/x"));
}

// A full disk and a read-only one, on file systems of the child's own namespace.
TEST_F(PosixFiles, MkDirOnAFullOrReadOnlyDisk) {
    makeDir(root + "/full");
    makeDir(root + "/ro");
    const int rc = inChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return kSkip;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kSkip;
        const std::string full = root + "/full";
        if (::mount("ks", full.c_str(), "tmpfs", 0, "size=64k,nr_inodes=8") != 0) return kSkip;
        for (int i = 0; i < 16; ++i) ::mkdir((full + "/f" + std::to_string(i)).c_str(), 0755);
        if (fs->MkDir("C:\\full\\more") != FsResult::DiskFull) return 1;
        if (::mount(root.c_str(), (root + "/ro").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return kSkip;
        if (::mount(nullptr, (root + "/ro").c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                    nullptr) != 0)
            return kSkip;
        if (fs->MkDir("C:\\ro\\x") != FsResult::PermissionDenied) return 2;
        return 0;
    });
    if (rc == kSkip) GTEST_SKIP() << "no mount namespace (needs root)";
    EXPECT_EQ(rc, 0);
}

TEST(ErrorCode, HostErrnoToDialogCodes) {
    const std::pair<int, int> cases[] = {
        {EEXIST, 75},          {EISDIR, 75},
        {ENOENT, 76},          {ENOTDIR, 76},
        {ELOOP, 76},           {ENAMETOOLONG, 76},
        {ENOSPC, 61},          {EDQUOT, 61},
        {EACCES, 70},          {EPERM, 70},
        {EROFS, 70},           {EIO, 71},
        {ENOMEDIUM, 71},       {EMLINK, 1000 + EMLINK},
        {EBUSY, 1000 + EBUSY},
    };
    for (const auto& [err, code] : cases) EXPECT_EQ(static_cast<int>(errorCode(err)), code) << err;
}

}  // namespace
}  // namespace ks::platform::posix
