// SPDX-License-Identifier: GPL-3.0-or-later
// The real File Finder form, shown, searching a tree, against find -iname on the same tree, in
// one run.
//
//   filefind [root] [runs] [big]   root defaults to the tree bench/walk generates
//                                  ($TMPDIR/ks_walk_bench); 5 runs of each small case by
//                                  default; big is the file count of the "*.*" tree
//                                  (1 000 000 by default, 0 leaves it out)
//
// The form is shown on the platform Qt is given (offscreen by default, where the list still
// lays out its rows), with the real model and view, the real event pump and the host file
// system with C: mapped to root. A search is the click on Start Search until the list has laid
// out every row. Printed beside find: the whole search time, the peak RSS above the shown,
// idle form, and the longest stall of the UI thread (how late a 5 ms timer fired). Each search
// runs in a fresh process (this program again, with --one root mask), so that no run reuses
// the heap an earlier one freed.

#include "file_utils/filefind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor_link/editor_link.h"
#include "platform/posix/posix_files.h"
#include "platform/qt/qt_platform.h"
#include "tests/support/fake_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A field of /proc/self/status in KiB.
long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

// Resets VmHWM to the current RSS.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Search {
    double ms = 0;
    double walkMs = 0;  // until the click returned, the list not yet laid out
    int rows = 0;
    double peakMiB = 0;  // above the shown, idle form
    double stallMs = 0;
};

// Shows the form on C: mapped to root (the bar's current directory at root) and times one
// search with the mask.
Search finderSearch(const std::string& root, const std::string& mask) {
    ks::test::FakePlatform fake;
    ks::platform::posix::PosixFileSystem files(ks::platform::DriveMap::parse("c=" + root));
    ks::platform::qt::QtEventPump pump;
    ks::editor_link::EditorLink editor({fake.user, fake.keys, fake.kernel, fake.msg},
                                       [] { return std::string("MSWRITE_MENU"); });
    Search r;
    if (::chdir(root.c_str()) != 0) return r;
    ks::file_utils::Filefind box(editor, {files, fake.msg, pump, fake.screen});
    box.show();
    if (!QTest::qWaitForWindowExposed(&box)) std::fprintf(stderr, "the form was not exposed\n");
    box.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::fromStdString(mask));
    auto* list = box.findChild<QListView*>(QStringLiteral("List1"));
    auto* go = box.findChild<QPushButton*>(QStringLiteral("CmdGo"));
    QCoreApplication::processEvents();

    const long idle = statusKiB("VmRSS");
    resetPeak();
    constexpr int kTick = 5;
    QElapsedTimer since;
    QTimer tick;
    tick.setInterval(kTick);
    qint64 last = 0;
    qint64 worst = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = since.elapsed();
        worst = std::max(worst, now - last - kTick);
        last = now;
    });
    since.start();
    tick.start();
    const auto t0 = Clock::now();
    go->click();  // returns when the walk is done
    r.walkMs = msSince(t0);
    // Then until the list has laid out every row: its scroll range covers them all.
    r.rows = list->model()->rowCount();
    QScrollBar* bar = list->verticalScrollBar();
    while (r.rows > 0 && bar->maximum() + bar->pageStep() < r.rows - 1) {
        QCoreApplication::processEvents();
        if (msSince(t0) > 3600e3) break;
    }
    r.ms = msSince(t0);
    const qint64 now = since.elapsed();
    worst = std::max(worst, now - last - kTick);
    tick.stop();
    r.stallMs = static_cast<double>(worst);
    r.peakMiB = static_cast<double>(statusKiB("VmHWM") - idle) / 1024.0;
    if (::chdir("/") != 0) std::perror("/");  // the tree may go next
    return r;
}

double findMs(const std::string& root, const std::string& mask, int* found) {
    const std::string cmd = "find '" + root + "' -iname '" + mask + "' -type f | wc -l";
    const auto t0 = Clock::now();
    FILE* p = ::popen(cmd.c_str(), "r");
    *found = -1;
    if (p) {
        if (std::fscanf(p, "%d", found) != 1) *found = -1;
        ::pclose(p);
    }
    return msSince(t0);
}

void touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

void flatTree(const std::string& root, int files) {
    ::mkdir(root.c_str(), 0755);
    for (int i = 0; i < files; ++i) touch(root + "/doc" + std::to_string(i) + ".wri");
}

// files in folders of ten, a hundred folders of folders; kept for the next run.
void bigTree(const std::string& root, int files) {
    const std::string stamp = root + "/.ks-big-" + std::to_string(files);
    struct stat st {};
    if (::stat(stamp.c_str(), &st) == 0) return;
    std::system(("rm -rf '" + root + "'").c_str());
    ::mkdir(root.c_str(), 0755);
    const int folders = std::max(1, files / 10);
    const int groups = 100;
    for (int g = 0; g < groups; ++g) ::mkdir((root + "/Group" + std::to_string(g)).c_str(), 0755);
    int made = 0;
    for (int f = 0; f < folders; ++f) {
        const std::string dir =
            root + "/Group" + std::to_string(f % groups) + "/Folder" + std::to_string(f);
        ::mkdir(dir.c_str(), 0755);
        for (int i = 0; i < 10 && made < files; ++i, ++made)
            touch(dir + "/file" + std::to_string(i) + (i % 3 ? ".txt" : ".wri"));
    }
    touch(stamp);
}

// One search in a fresh process.
Search freshSearch(const std::string& root, const std::string& mask) {
    Search r;
    // Through the shell, so this program's own path, not /proc/self/exe.
    static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string cmd = "'" + self + "' --one '" + root + "' '" + mask + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    if (std::fscanf(p, "%lf %lf %d %lf %lf", &r.ms, &r.walkMs, &r.rows, &r.peakMiB, &r.stallMs) !=
        5)
        std::fprintf(stderr, "no result from %s\n", cmd.c_str());
    ::pclose(p);
    return r;
}

void compare(const char* what, const std::string& root, const std::string& mask, int runs) {
    std::vector<double> finder, walked, find, peak, stall;
    int rows = 0, found = 0;
    for (int i = 0; i < runs; ++i) {
        const Search s = freshSearch(root, mask);
        rows = s.rows;
        finder.push_back(s.ms);
        walked.push_back(s.walkMs);
        peak.push_back(s.peakMiB);
        stall.push_back(s.stallMs);
        find.push_back(findMs(root, mask, &found));
    }
    const double a = median(finder), b = median(find);
    std::printf(
        "%-24s File Finder %8.1f ms (walk %8.1f) %8d rows  find -iname %8.1f ms %8d  "
        "ratio %5.2f (best %5.2f)  peak RSS +%6.1f MiB  longest stall %4.0f ms (worst run %4.0f)\n",
        what, a, median(walked), rows, b, found, a / b,
        *std::min_element(finder.begin(), finder.end()) /
            *std::min_element(find.begin(), find.end()),
        median(peak), median(stall), *std::max_element(stall.begin(), stall.end()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    if (argc == 4 && std::string(argv[1]) == "--one") {
        const Search s = finderSearch(argv[2], argv[3]);
        std::printf("%.3f %.3f %d %.3f %.3f\n", s.ms, s.walkMs, s.rows, s.peakMiB, s.stallMs);
        return 0;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string tmpDir = tmp && *tmp ? tmp : "/tmp";
    const std::string root = argc > 1 ? argv[1] : tmpDir + "/ks_walk_bench";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int big = argc > 3 ? std::atoi(argv[3]) : 1000000;
    // A second tree searched for "*.wri" (the 1 000 000-file tree of bench/walk, say).
    const QByteArray second = qgetenv("KS_FILEFIND_TREE2");
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0) {
        std::fprintf(stderr, "no tree at %s: run bench/walk once, or name a directory\n",
                     root.c_str());
        return 1;
    }
    compare("tree, *.wri", root, "*.wri", runs);
    if (!second.isEmpty()) compare("tree 2, *.wri", second.toStdString(), "*.wri", runs);
    const std::string flat = tmpDir + "/ks_filefind_flat";
    flatTree(flat, 100000);
    compare("one directory, 100 000", flat, "*.wri", runs);
    std::system(("rm -rf '" + flat + "'").c_str());
    if (big > 0) {
        const std::string many = tmpDir + "/ks_filefind_big";
        bigTree(many, big);
        char what[64];
        std::snprintf(what, sizeof what, "*.*, %d files", big);
        compare(what, many, "*.*", std::min(runs, 3));
    }
    return 0;
}
