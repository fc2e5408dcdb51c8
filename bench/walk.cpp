// SPDX-License-Identifier: GPL-3.0-or-later
// The File Finder's walk against find -iname and fd on one generated tree, in one run.
//
//   walk [runs] [files]  default 7 runs of each tool over 200 000 files; the tree is generated
//                        once and kept in $TMPDIR/ks_walk_bench (a tree of another size
//                        replaces it)
//
// Columns: the search as the dialog runs it (walk + one event pump per directory + a
// QListWidget filled in batches on a short timer, on the offscreen platform), our walker alone
// (Walk + Next to the end) with its reader threads and without, fts(3) as DESIGN suggests it,
// find, fd, and the floor: a bare getdents walk on 1, 2, 4 and 8 threads (no sort, no names
// kept, only the matches counted). Each must find the same set of paths as find.

#include <dirent.h>
#include <fcntl.h>
#include <fts.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_names.h"
#include "platform/posix/posix_files.h"

namespace {

using Clock = std::chrono::steady_clock;
using Paths = std::set<std::string>;

// Set from the file count: a directory per ten files, a document per fifty.
int kDirs = 20000;
int kFiles = 200000;
int kMatches = 4000;
std::string kStamp;

std::string treeRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/ks_walk_bench";
}

// A random recursive tree (each directory's parent drawn from those before it), files spread
// over it at random; one file in 50 is a document, in mixed case, beside decoys.
void generate(const std::string& root) {
    std::system(("rm -rf '" + root + "'").c_str());
    if (::mkdir(root.c_str(), 0755) != 0) {
        std::perror(root.c_str());
        std::exit(1);
    }
    std::mt19937 rng(1994);
    std::vector<std::string> dirs = {root};
    const char* dirWords[] = {"Letters", "docs",     "Archive", "src",
                              "old",     "Projects", "tmp",     "Mail"};
    for (int i = 1; i < kDirs; ++i) {
        const std::string& parent = dirs[rng() % dirs.size()];
        char name[64];
        std::snprintf(name, sizeof name, "%s%05d", dirWords[rng() % 8], i);
        dirs.push_back(parent + "/" + name);
        ::mkdir(dirs.back().c_str(), 0755);
    }
    std::vector<int> isMatch(kFiles, 0);
    for (int i = 0; i < kMatches; ++i)
        isMatch[static_cast<std::size_t>(i) * (kFiles / kMatches)] = 1;
    const char* docExt[] = {".wri", ".WRI", ".Wri", ".wrI"};
    const char* otherExt[] = {".txt", ".doc", ".wrx", ".wri.bak", "wri", ".c", ".h", ""};
    for (int i = 0; i < kFiles; ++i) {
        const std::string& dir = dirs[rng() % dirs.size()];
        char name[64];
        if (isMatch[i])
            std::snprintf(name, sizeof name, "Note%06d%s", i, docExt[rng() % 4]);
        else
            std::snprintf(name, sizeof name, "file%06d%s", i, otherExt[rng() % 8]);
        const int fd = ::open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    const int fd = ::open((root + "/" + kStamp).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

// The least a walk of the tree can cost on so many threads: openat + getdents64 with d_type,
// the matches counted, nothing sorted, no name kept. Directories are shared from one stack.
std::size_t bareWalk(const std::string& root, int threads) {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<int> todo{::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    int busy = 0;
    std::atomic<std::size_t> matches{0};
    const auto work = [&] {
        std::vector<char> buf(std::size_t{64} * 1024);
        std::vector<int> found;
        std::unique_lock lk(mu);
        for (;;) {
            cv.wait(lk, [&] { return !todo.empty() || busy == 0; });
            if (todo.empty()) break;
            const int fd = todo.back();
            todo.pop_back();
            ++busy;
            lk.unlock();
            std::size_t n = 0;
            for (;;) {
                const ssize_t got = ::getdents64(fd, buf.data(), buf.size());
                if (got <= 0) break;
                for (ssize_t off = 0; off < got;) {
                    const auto* d = reinterpret_cast<const struct dirent64*>(buf.data() + off);
                    off += d->d_reclen;
                    const char* name = d->d_name;
                    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                        continue;
                    if (d->d_type == DT_DIR) {
                        const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                        if (sub >= 0) found.push_back(sub);
                    } else if (d->d_type == DT_REG && ks::dos::matchMask("*.wri", name)) {
                        ++n;
                    }
                }
            }
            ::close(fd);
            matches += n;
            lk.lock();
            todo.insert(todo.end(), found.begin(), found.end());
            found.clear();
            --busy;
            cv.notify_all();
        }
        cv.notify_all();
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return matches;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string hostOf(const std::string& root, const std::string& dos) {
    std::string s = root;
    if (dos.size() > 3) s += '/';
    for (std::size_t i = 3; i < dos.size(); ++i) s += dos[i] == '\\' ? '/' : dos[i];
    return s;
}

// Runs a program, returns its output lines.
Paths runTool(const std::vector<std::string>& argv) {
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipefd[1]);
    Paths out;
    if (rc != 0) {
        ::close(pipefd[0]);
        return out;
    }
    std::string buf, line;
    char chunk[65536];
    ssize_t n;
    while ((n = ::read(pipefd[0], chunk, sizeof chunk)) > 0)
        buf.append(chunk, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::size_t start = 0;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        if (buf[i] != '\n') continue;
        out.insert(buf.substr(start, i - start));
        start = i + 1;
    }
    return out;
}

bool haveProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t i = 0;
    while (i <= p.size()) {
        std::size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        const std::string candidate = p.substr(i, j - i) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        i = j + 1;
    }
    return false;
}

Paths ourWalk(ks::platform::FileSystem& fs, const std::string& root) {
    Paths out;
    auto w = fs.Walk("C:\\", "*.wri");
    ks::platform::FoundDir found;
    std::vector<std::string> names;
    while (w && w->Next(&found, &names)) {
        const std::string dir = found.path();
        const std::string prefix = dir.size() > 3 ? dir + "\\" : dir;
        for (const std::string& n : names) out.insert(hostOf(root, prefix + n));
    }
    return out;
}

// The walker alone as the dialog consumes it: full DOS paths into a vector, no set.
std::size_t ourWalkOnly(ks::platform::posix::PosixFileSystem& fs, int readers = -1) {
    fs.SetWalkReaders(readers);
    std::vector<std::string> paths;
    auto w = fs.Walk("C:\\", "*.wri");
    ks::platform::FoundDir found;
    std::vector<std::string> names;
    while (w && w->Next(&found, &names)) {
        const std::string dir = found.path();
        const std::string prefix = dir.size() > 3 ? dir + "\\" : dir;
        for (const std::string& n : names) paths.push_back(prefix + n);
    }
    fs.SetWalkReaders(-1);
    return paths.size();
}

int ftsCompare(const FTSENT** a, const FTSENT** b) {
    // Files before directories, so a directory's own matches come before its subtrees. With
    // FTS_NOSTAT only directories carry a type (FTS_D); fts_statp is not there.
    const bool da = (*a)->fts_info == FTS_D, db = (*b)->fts_info == FTS_D;
    if (da != db) return da ? 1 : -1;
    return ks::dos::nameLess((*a)->fts_name, (*b)->fts_name)   ? -1
           : ks::dos::nameLess((*b)->fts_name, (*a)->fts_name) ? 1
                                                               : 0;
}

Paths ftsWalk(const std::string& root) {
    Paths out;
    char* argv[] = {const_cast<char*>(root.c_str()), nullptr};
    FTS* fts = fts_open(argv, FTS_PHYSICAL | FTS_NOSTAT | FTS_NOCHDIR, ftsCompare);
    if (!fts) return out;
    while (FTSENT* e = fts_read(fts)) {
        if (e->fts_info == FTS_D || e->fts_info == FTS_DP) continue;
        if (ks::dos::matchMask("*.wri", e->fts_name)) out.insert(e->fts_path);
    }
    fts_close(fts);
    return out;
}

// The dialog's loop, as the File Finder runs it: the list hidden and emptied, the walk with one
// event pump per directory, matches collected and put into the visible list in batches by a
// short timer, the first entry selected at the end.
struct DialogSearch {
    QListWidget list;
    QStringList pending;
    QTimer flush;
    bool cancel = false;

    DialogSearch() {
        list.setUniformItemSizes(true);
        list.resize(257, 275);
        list.show();
        flush.setInterval(30);
        QObject::connect(&flush, &QTimer::timeout, [this] { drain(); });
    }
    void drain() {
        if (pending.isEmpty()) return;
        list.addItems(pending);
        pending.clear();
    }
    void run(ks::platform::FileSystem& fs) {
        list.hide();
        list.clear();
        list.show();
        cancel = false;
        flush.start();
        auto w = fs.Walk("C:\\", "*.wri");
        ks::platform::FoundDir found;
        std::vector<std::string> names;
        while (w && w->Next(&found, &names)) {
            const std::string dir = found.path();
            const std::string prefix = dir.size() > 3 ? dir + "\\" : dir;
            for (const std::string& n : names) pending << QString::fromUtf8(prefix + n);
            QCoreApplication::processEvents();
            if (cancel) break;
        }
        flush.stop();
        drain();
        list.setCurrentRow(0);
        QCoreApplication::processEvents();
    }
    Paths paths(const std::string& root) const {
        Paths out;
        for (int i = 0; i < list.count(); ++i)
            out.insert(hostOf(root, list.item(i)->text().toStdString()));
        return out;
    }
};

struct Column {
    std::string name;
    std::vector<double> times;
    Paths found;
    bool ran = false;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    kFiles = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 200000;
    kDirs = kFiles / 10;
    kMatches = kFiles / 50;
    kStamp = ".ks-walk-tree-" + std::to_string(kDirs) + "-" + std::to_string(kFiles) + "-" +
             std::to_string(kMatches);
    // The floor keeps every directory it has found open until a thread reads it.
    struct rlimit fds {};
    if (::getrlimit(RLIMIT_NOFILE, &fds) == 0) {
        fds.rlim_cur = fds.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &fds);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QApplication app(qargc, argv);

    const std::string root = treeRoot();
    if (::access((root + "/" + kStamp).c_str(), F_OK) != 0) {
        std::printf("generating %d directories, %d files (%d matches) in %s ...\n", kDirs, kFiles,
                    kMatches, root.c_str());
        std::fflush(stdout);
        const auto t0 = Clock::now();
        generate(root);
        std::printf("generated in %.1f s\n", ms(Clock::now() - t0) / 1000);
    }
    ks::platform::DriveMap drives;
    drives.roots['c'] = root;
    ks::platform::posix::PosixFileSystem fs(drives);
    const bool haveFd = haveProgram("fdfind") || haveProgram("fd");
    const std::string fdName = haveProgram("fdfind") ? "fdfind" : "fd";

    DialogSearch dialog;
    Column cDialog{"dialog search (offscreen list)", {}, {}, true};
    Column cOurs{"our walker (Walk + Next)", {}, {}, true};
    Column cOurs1{"our walker, no reader threads", {}, {}, true};
    std::vector<Column> cFloor;
    for (int t : {1, 2, 4, 8})
        cFloor.push_back(
            {"bare getdents, " + std::to_string(t) + " thread" + (t > 1 ? "s" : ""), {}, {}, true});
    Column cFts{"fts(3) NOSTAT|NOCHDIR, sorted", {}, {}, true};
    Column cFind{"find -iname '*.wri'", {}, {}, true};
    Column cFd{fdName + " -HI -i -g '*.wri'", {}, {}, haveFd};

    const std::vector<std::string> findArgs = {"find", root, "-iname", "*.wri"};
    const std::vector<std::string> fdArgs = {fdName,   "-HI",   "--ignore-case",
                                             "--glob", "*.wri", root};

    // Warm the page cache and take the sets once.
    cFind.found = runTool(findArgs);
    cOurs.found = ourWalk(fs, root);
    fs.SetWalkReaders(0);
    cOurs1.found = ourWalk(fs, root);
    fs.SetWalkReaders(-1);
    std::vector<std::size_t> floorFound;
    for (int t : {1, 2, 4, 8}) floorFound.push_back(bareWalk(root, t));
    cFts.found = ftsWalk(root);
    dialog.run(fs);
    cDialog.found = dialog.paths(root);
    if (haveFd) cFd.found = runTool(fdArgs);

    auto timeIt = [](const std::function<void()>& f) {
        const auto t0 = Clock::now();
        f();
        return ms(Clock::now() - t0);
    };
    std::size_t walked = 0;
    for (int r = 0; r < runs; ++r) {
        // Interleaved, so a slow moment of the machine falls on every tool alike.
        cFind.times.push_back(timeIt([&] { runTool(findArgs); }));
        cOurs.times.push_back(timeIt([&] { walked = ourWalkOnly(fs); }));
        cOurs1.times.push_back(timeIt([&] { ourWalkOnly(fs, 0); }));
        for (std::size_t i = 0; i < cFloor.size(); ++i)
            cFloor[i].times.push_back(timeIt([&] { bareWalk(root, 1 << i); }));
        cFts.times.push_back(timeIt([&] { ftsWalk(root); }));
        cDialog.times.push_back(timeIt([&] { dialog.run(fs); }));
        if (haveFd) cFd.times.push_back(timeIt([&] { runTool(fdArgs); }));
    }

    const double findMs = median(cFind.times);
    std::printf("\ntree: %s (%d dirs, %d files), %d runs, medians\n\n", root.c_str(), kDirs, kFiles,
                runs);
    std::printf("%-34s %10s %10s %8s %12s %10s\n", "tool", "median ms", "min ms", "found",
                "same as find", "ratio/find");
    bool allSame = true;
    std::vector<const Column*> shown = {&cDialog, &cOurs, &cOurs1, &cFts, &cFind, &cFd};
    for (const Column& c : cFloor) shown.push_back(&c);
    for (const Column* c : shown) {
        if (!c->ran) {
            std::printf("%-34s %10s\n", c->name.c_str(), "not installed");
            continue;
        }
        const double m = median(c->times);
        const double least = *std::min_element(c->times.begin(), c->times.end());
        if (c >= cFloor.data() && c < cFloor.data() + cFloor.size()) {
            // The floor keeps no paths: its count of matches must be find's.
            const std::size_t n = floorFound[static_cast<std::size_t>(c - cFloor.data())];
            const bool same = n == cFind.found.size();
            allSame = allSame && same;
            std::printf("%-34s %10.1f %10.1f %8zu %12s %10.2f\n", c->name.c_str(), m, least, n,
                        same ? "count" : "NO", m / findMs);
            continue;
        }
        const bool same = c->found == cFind.found;
        allSame = allSame && same;
        std::printf("%-34s %10.1f %10.1f %8zu %12s %10.2f\n", c->name.c_str(), m, least,
                    c->found.size(), same ? "yes" : "NO", m / findMs);
    }
    std::printf("\nour walker listed %zu paths per run; dialog list holds %d rows\n", walked,
                dialog.list.count());
    return allSame ? 0 : 1;
}
