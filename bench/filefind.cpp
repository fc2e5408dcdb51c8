// SPDX-License-Identifier: GPL-3.0-or-later
// The real File Finder form searching a tree, against find -iname on the same tree, in one run.
//
//   filefind [root] [runs]   root defaults to the tree bench/walk generates
//                            ($TMPDIR/ks_walk_bench); 7 runs of each by default
//
// The form is made and loaded as the menu item does (its first search included), on the
// offscreen platform, with the real event pump and the host file system with C: mapped to root.
// Also a search of a flat directory of 100 000 matches, to show the list's cost.

#include "file_utils/filefind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QStyleFactory>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

template <class F>
double timeIt(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Opens the form on C: mapped to root, with the bar's current directory at root; the rows found.
int finderRows(const std::string& root) {
    ks::test::FakePlatform fake;
    ks::platform::posix::PosixFileSystem files(ks::platform::DriveMap::parse("c=" + root));
    ks::platform::qt::QtEventPump pump;
    ks::platform::Platform os{fake.user,    fake.keys,   fake.kernel,  fake.shell,
                              fake.session, fake.msg,    fake.clock,   fake.clipboard,
                              pump,         fake.screen, fake.program, files};
    ks::editor_link::EditorLink editor(os, [] { return std::string("MSWRITE_MENU"); });
    if (::chdir(root.c_str()) != 0) return -1;
    ks::file_utils::Filefind box(editor);
    box.load();
    return box.findChild<QListView*>(QStringLiteral("List1"))->model()->rowCount();
}

int findCount(const std::string& root) {
    const std::string cmd = "find '" + root + "' -iname '*.wri' -type f | wc -l";
    FILE* p = ::popen(cmd.c_str(), "r");
    int n = -1;
    if (p) {
        if (std::fscanf(p, "%d", &n) != 1) n = -1;
        ::pclose(p);
    }
    return n;
}

void flatTree(const std::string& root, int files) {
    ::mkdir(root.c_str(), 0755);
    for (int i = 0; i < files; ++i) {
        const std::string f = root + "/doc" + std::to_string(i) + ".wri";
        const int fd = ::open(f.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

void compare(const char* what, const std::string& root, int runs) {
    std::vector<double> finder, find;
    int rows = 0, found = 0;
    for (int i = 0; i < runs; ++i) {
        finder.push_back(timeIt([&] { rows = finderRows(root); }));
        find.push_back(timeIt([&] { found = findCount(root); }));
    }
    const double a = median(finder), b = median(find);
    std::printf("%-28s File Finder %8.1f ms (%d rows)   find -iname %8.1f ms (%d)   ratio %.2f\n",
                what, a, rows, b, found, a / b);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    const char* tmp = std::getenv("TMPDIR");
    const std::string tmpDir = tmp && *tmp ? tmp : "/tmp";
    const std::string root = argc > 1 ? argv[1] : tmpDir + "/ks_walk_bench";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0) {
        std::fprintf(stderr, "no tree at %s: run bench/walk once, or name a directory\n",
                     root.c_str());
        return 1;
    }
    compare("tree", root, runs);
    const std::string flat = tmpDir + "/ks_filefind_flat";
    flatTree(flat, 100000);
    compare("one directory, 100 000", flat, runs);
    std::system(("rm -rf '" + flat + "'").c_str());
    return 0;
}
