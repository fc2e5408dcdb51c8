// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in editor's saves in the situations where a careless save destroys what it may
// not touch: each row makes the situation on disk, opens the document in the real editor
// window, types an edit and the save, and checks what the user is asked or told and what is on
// disk afterwards, byte for byte.
//
// Rows that need an unprivileged user run, when the test runs as root, in a copy of this
// program started through setpriv as nobody (root may write any file, which would hide the
// fault); the files are made and checked by this process. A full disk is a 64 KiB tmpfs
// mounted for the row and filled up, which needs root: without it those rows are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cerrno>
#include <cstring>
#include <functional>

#include "standin/dialogs/dialogs.h"
#include "standin/formats/save_guard.h"
#include "tests/support/standin_window.h"

using ks::standin::DriveMap;
using ks::standin::EditorWindow;
using ks::test::Typist;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kShared = 4242;  // a group nobody is put in for the rows that need one
constexpr char kChildDir[] = "KS_SAVE_CASE_DIR";

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

void chown(const QString& path, uid_t uid, gid_t gid) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();
}

// Every name in dir, hidden ones too.
QStringList names(const QString& dir) {
    QStringList out =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    out.sort();
    return out;
}

QByteArray fixture(const char* name) {
    return readFile(qEnvironmentVariable("KS_WRITE_FIXTURES") + QLatin1Char('/') +
                    QLatin1String(name));
}

QByteArray ownHtml(const char* text) {
    QTextDocument doc;
    doc.setPlainText(QString::fromLatin1(text));
    return doc.toHtml().toUtf8();
}

// A pid no process has: a child that has ended and been reaped.
pid_t deadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Fills the file system of dir until no block is left.
void fill(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    // The last partial page too.
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

enum class Saver {
    Self,
    Unprivileged,     // a user root's rights would not stop
    NobodyAndOthers,  // and files of another owner, which only root can make
};

struct SaveCase {
    const char* name;
    const char* document;  // in the row's directory; the editor opens it
    Saver saver;
    bool fullDisk;  // the directory is a small file system, filled before the save
    // Makes the files, as root when the test runs as root; saver is the uid that saves.
    std::function<void(const QString& dir, uid_t saver)> setup;
    // What another program does once the editor has read the document.
    std::function<void(const QString& dir)> meanwhile;
    std::string keys;    // the edit and the save, as the bar types them
    const char* dialog;  // what comes up (its object name); nullptr: nothing does
    const char* says;    // in its text, or in the status line when nothing comes up
    std::string answer;  // the keys that answer it
    // What is on disk afterwards.
    std::function<void(const QString& dir)> after;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// The editor's part of a row: open, edit, save, and what the user is asked or told.
void editorPart(const SaveCase& c, const QString& dir) {
    DriveMap drives;
    drives.roots[QLatin1Char('c')] = dir;
    EditorWindow window(QString(), drives);
    window.paths().setCurrentDir(dir);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.textArea()->setFocus();
    ASSERT_TRUE(window.openPath(dir + QLatin1Char('/') + QString::fromUtf8(c.document)));
    if (c.meanwhile) c.meanwhile(dir);
    Typist typist;
    typist.home = &window;
    typist.keys(c.keys);
    // The dialog of the row while it is on screen; checks queued below call it as they run.
    auto open = [&]() -> QDialog* {
        auto* d = c.dialog ? window.findChild<QDialog*>(QString::fromLatin1(c.dialog)) : nullptr;
        return d && d->isVisible() ? d : nullptr;
    };
    if (c.dialog) {
        typist.then([&] {
            QDialog* d = open();
            ASSERT_NE(d, nullptr) << "no " << c.dialog;
            const QString text = d->findChild<QLabel*>(QStringLiteral("text"))->text();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        });
        // The bar's AutoSave types the same save while it is open: that answers nothing.
        typist.keys("%(FS)").then([&] { EXPECT_NE(open(), nullptr) << "answered by a save"; });
        typist.keys(c.answer);
    }
    typist.run();
    if (c.dialog) {
        EXPECT_TRUE(window.textArea()->document()->isModified());
    } else {
        EXPECT_FALSE(window.textArea()->document()->isModified());
        const QString status = window.statusBar()->currentMessage();
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.says))) << status.toStdString();
    }
    window.textArea()->document()->setModified(false);
}

class SaveSituations : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveSituations, TheUserIsAskedOrToldAndNoOtherByteChanges) {
    const SaveCase& c = GetParam();
    // A copy started for the row as an unprivileged user: the editor's part only.
    if (const QString childDir = qEnvironmentVariable(kChildDir); !childDir.isEmpty()) {
        editorPart(c, childDir);
        return;
    }
    const bool root = ::geteuid() == 0;
    if (c.fullDisk && !root) GTEST_SKIP() << "a full disk needs a tmpfs, which only root mounts";
    if (c.saver == Saver::NobodyAndOthers && !root)
        GTEST_SKIP() << "another owner's file needs root to make";
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_TRUE(QFile::setPermissions(
        base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                         QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString dir = base.filePath(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkdir(dir));
    const QByteArray mountPoint = QFile::encodeName(dir);
    if (c.fullDisk) {
        ASSERT_EQ(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k,mode=0755"), 0)
            << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    const uid_t saver = c.saver != Saver::Self && root ? kNobody : ::geteuid();
    if (saver != ::geteuid()) chown(dir, saver, saver);
    c.setup(dir, saver);
    if (c.fullDisk) fill(dir);

    if (saver == ::geteuid()) {
        editorPart(c, dir);
    } else {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildDir), dir);
        // A home of its own beside the folder: what the child's libraries keep there
        // (fontconfig falls back to ~/.fontconfig when its cache folder cannot be made) stays
        // out of the folder, whose names the rows list whole.
        const QString home = base.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkdir(home));
        chown(home, saver, saver);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("/nonexistent/ks-cache"));
        // The leak check of a sanitizer build writes where root keeps its reports, which this
        // user may not; the rows run in-process are checked for leaks all the same.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                           QStringLiteral(":detect_leaks=0"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
             QStringLiteral("--groups=%1").arg(kShared), QStringLiteral("--inh-caps=-all"),
             QStringLiteral("--"), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
             QStringLiteral("--gtest_filter=%1.%2")
                 .arg(QString::fromLatin1(test->test_suite_name()),
                      QString::fromLatin1(test->name()))});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
    c.after(dir);
    if (c.fullDisk) ::umount2(mountPoint.constData(), MNT_DETACH);
}

// The bytes each row starts from.
const QByteArray kMine = "my text";
const QByteArray kTheirs = "their text, written after mine was read";

QString at(const QString& dir, const char* name) {
    return dir + QLatin1Char('/') + QString::fromUtf8(name);
}

// A name of 255 bytes, the longest the directory allows, with two-byte characters in it.
std::string longName() {
    std::string s;
    for (int i = 0; i < 125; ++i) s += "\xc3\xbc";  // ü
    return s + "a.txt";
}
const std::string kLongName = longName();

// The temporary file a killed save of doc.txt left: the marker, a hash of the name (FNV-1a
// of "doc.txt"), the writer's pid and a random tail.
QString tempOf(const QString& dir, const char* name, const char* hash, pid_t pid) {
    return dir + QStringLiteral("/.%1~kstmp%2.%3.Q7xZ2k")
                     .arg(QString::fromUtf8(name), QLatin1String(hash))
                     .arg(pid);
}

pid_t g_live = 0;  // a process that runs throughout the stale-file row

std::vector<SaveCase> cases() {
    std::vector<SaveCase> out;
    out.push_back({"ChangedOnDisk", "doc.txt", Saver::Self, false,
                   [](const QString& dir, uid_t) { writeFile(at(dir, "doc.txt"), kMine); },
                   [](const QString& dir) {
                       // Another program writes its version and renames it over the file.
                       writeFile(at(dir, "new.tmp"), kTheirs);
                       ASSERT_TRUE(QFile::remove(at(dir, "doc.txt")));
                       ASSERT_TRUE(QFile::rename(at(dir, "new.tmp"), at(dir, "doc.txt")));
                   },
                   "^{END} more%(FS)", "changedOnDisk",
                   "has changed on disk since this editor read it", "~",
                   [](const QString& dir) {
                       EXPECT_EQ(readFile(at(dir, "doc.txt")), kTheirs);
                       EXPECT_EQ(names(dir), QStringList{QStringLiteral("doc.txt")});
                   }});
    out.push_back({"ChangedOnDiskInPlace", "doc.wri", Saver::Self, false,
                   [](const QString& dir, uid_t) {
                       writeFile(at(dir, "doc.wri"), fixture("paragraphs.wri"));
                   },
                   [](const QString& dir) {
                       // Rewritten where it is, same inode, other size and time.
                       QFile f(at(dir, "doc.wri"));
                       ASSERT_TRUE(f.open(QIODevice::Append));
                       f.write("!");
                   },
                   "^{END} more%(FS)", "changedOnDisk", "Overwrite that version", "~",
                   [](const QString& dir) {
                       EXPECT_EQ(readFile(at(dir, "doc.wri")), fixture("paragraphs.wri") + "!");
                       EXPECT_EQ(names(dir), QStringList{QStringLiteral("doc.wri")});
                   }});
    out.push_back({"SymlinkRetargeted", "doc.txt", Saver::Self, false,
                   [](const QString& dir, uid_t) {
                       writeFile(at(dir, "mine.txt"), kMine);
                       writeFile(at(dir, "theirs.txt"), kTheirs);
                       ASSERT_TRUE(QFile::link(QStringLiteral("mine.txt"), at(dir, "doc.txt")));
                   },
                   [](const QString& dir) {
                       ASSERT_TRUE(QFile::remove(at(dir, "doc.txt")));
                       ASSERT_TRUE(QFile::link(QStringLiteral("theirs.txt"), at(dir, "doc.txt")));
                   },
                   "^{END} more%(FS)", "changedOnDisk", "has changed on disk", "~",
                   [](const QString& dir) {
                       EXPECT_EQ(readFile(at(dir, "mine.txt")), kMine);
                       EXPECT_EQ(readFile(at(dir, "theirs.txt")), kTheirs);
                       EXPECT_EQ(QFile::symLinkTarget(at(dir, "doc.txt")), at(dir, "theirs.txt"));
                   }});
    out.push_back({"AnotherOwnersFileInASharedDirectory",
                   "root.txt",
                   Saver::NobodyAndOthers,
                   false,
                   [](const QString& dir, uid_t) {
                       // Anyone may add and remove names here (no sticky bit); the file is root's.
                       if (::geteuid() == 0) chown(dir, 0, 0);
                       ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0777), 0);
                       writeFile(at(dir, "root.txt"), kTheirs);
                       ASSERT_EQ(::chmod(QFile::encodeName(at(dir, "root.txt")).constData(), 0644),
                                 0);
                   },
                   {},
                   "^{END} more%(FS)",
                   "notWritable",
                   "is read-only: you may not write it",
                   "~",
                   [](const QString& dir) {
                       EXPECT_EQ(readFile(at(dir, "root.txt")), kTheirs);
                       const struct stat st = statOf(at(dir, "root.txt"));
                       EXPECT_EQ(st.st_uid, ::geteuid());
                       EXPECT_EQ(st.st_mode & 07777, 0644u);
                       EXPECT_EQ(names(dir), QStringList{QStringLiteral("root.txt")});
                   }});
    out.push_back({"ReadOnlyFileOfOnesOwn",
                   "doc.txt",
                   Saver::Unprivileged,
                   false,
                   [](const QString& dir, uid_t saver) {
                       writeFile(at(dir, "doc.txt"), kMine);
                       chown(at(dir, "doc.txt"), saver, saver);
                       ASSERT_EQ(::chmod(QFile::encodeName(at(dir, "doc.txt")).constData(), 0444),
                                 0);
                   },
                   {},
                   "^{END} more%(FS)",
                   "notWritable",
                   "It was not saved",
                   "~",
                   [](const QString& dir) {
                       EXPECT_EQ(readFile(at(dir, "doc.txt")), kMine);
                       EXPECT_EQ(statOf(at(dir, "doc.txt")).st_mode & 07777, 0444u);
                       EXPECT_EQ(names(dir), QStringList{QStringLiteral("doc.txt")});
                   }});
    out.push_back(
        {"HardLink",
         "doc.txt",
         Saver::Self,
         false,
         [](const QString& dir, uid_t) {
             writeFile(at(dir, "doc.txt"), kMine);
             ASSERT_EQ(::chmod(QFile::encodeName(at(dir, "doc.txt")).constData(), 0640), 0);
             ASSERT_EQ(::link(QFile::encodeName(at(dir, "doc.txt")).constData(),
                              QFile::encodeName(at(dir, "other.txt")).constData()),
                       0);
         },
         {},
         "^{END} more%(FS)",
         nullptr,
         "rewritten in place after a backup",
         "",
         [](const QString& dir) {
             // One file under two names: both show the save.
             EXPECT_EQ(readFile(at(dir, "other.txt")), kMine + " more");
             const struct stat a = statOf(at(dir, "doc.txt")), b = statOf(at(dir, "other.txt"));
             EXPECT_EQ(a.st_ino, b.st_ino);
             EXPECT_EQ(a.st_nlink, 2u);
             EXPECT_EQ(a.st_mode & 07777, 0640u);
             EXPECT_EQ(names(dir),
                       (QStringList{QStringLiteral("doc.txt"), QStringLiteral("other.txt")}));
         }});
    out.push_back({"AnotherOwnersFileTheUserMayWrite",
                   "group.txt",
                   Saver::NobodyAndOthers,
                   false,
                   [](const QString& dir, uid_t saver) {
                       ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0777), 0);
                       writeFile(at(dir, "group.txt"), kMine);
                       if (saver != ::geteuid()) chown(at(dir, "group.txt"), 0, kShared);
                       ASSERT_EQ(::chmod(QFile::encodeName(at(dir, "group.txt")).constData(), 0664),
                                 0);
                   },
                   {},
                   "^{END} more%(FS)",
                   nullptr,
                   "rewritten in place after a backup",
                   "",
                   [](const QString& dir) {
                       EXPECT_EQ(readFile(at(dir, "group.txt")), kMine + " more");
                       const struct stat st = statOf(at(dir, "group.txt"));
                       if (::geteuid() == 0) {
                           EXPECT_EQ(st.st_uid, 0u);
                           EXPECT_EQ(st.st_gid, kShared);
                       }
                       EXPECT_EQ(st.st_mode & 07777, 0664u);
                       EXPECT_EQ(names(dir), QStringList{QStringLiteral("group.txt")});
                   }});
    out.push_back({"OwnerGroupAndModeKeptByTheRename",
                   "doc.txt",
                   Saver::Self,
                   false,
                   [](const QString& dir, uid_t) {
                       writeFile(at(dir, "doc.txt"), kMine);
                       if (::geteuid() == 0) chown(at(dir, "doc.txt"), kNobody, kShared);
                       ASSERT_EQ(::chmod(QFile::encodeName(at(dir, "doc.txt")).constData(), 0604),
                                 0);
                   },
                   {},
                   "^{END} more%(FS)",
                   nullptr,
                   "replaced whole",
                   "",
                   [](const QString& dir) {
                       EXPECT_EQ(readFile(at(dir, "doc.txt")), kMine + " more");
                       const struct stat st = statOf(at(dir, "doc.txt"));
                       if (::geteuid() == 0) {
                           EXPECT_EQ(st.st_uid, kNobody);
                           EXPECT_EQ(st.st_gid, kShared);
                       }
                       EXPECT_EQ(st.st_mode & 07777, 0604u);
                       EXPECT_EQ(names(dir), QStringList{QStringLiteral("doc.txt")});
                   }});
    // A full disk, in each format the editor writes.
    const struct {
        const char* name;
        const char* document;
        std::function<QByteArray()> bytes;
        std::string keys;
        std::string answer;
    } full[] = {
        {"FullDiskText", "doc.txt", [] { return kMine; }, "^{END} more%(FS)", "~"},
        {"FullDiskHtml", "doc.htm", [] { return ownHtml("my html"); }, "^{END} more%(FS)", "~"},
        {"FullDiskWrite", "doc.wri", [] { return fixture("paragraphs.wri"); }, "^{END} more%(FS)",
         "~"},
        // ODF is written only: the text is saved as ODF over an ODF file.
        {"FullDiskOdf", "doc.txt", [] { return kMine; },
         "^{END} more%(FA)%(T){HOME}{DOWN}%(N){DEL}doc.odt~Y", "~"},
    };
    for (const auto& f : full) {
        const QByteArray bytes = f.bytes();
        const std::string document = f.document;
        out.push_back({f.name,
                       f.document,
                       Saver::Self,
                       true,
                       [bytes, document](const QString& dir, uid_t) {
                           writeFile(at(dir, document.c_str()), bytes);
                           writeFile(at(dir, "doc.odt"), "PK odf of before");
                       },
                       {},
                       f.keys,
                       "saveFailed",
                       "The file on disk is as it was.",
                       f.answer,
                       [bytes, document](const QString& dir) {
                           EXPECT_EQ(readFile(at(dir, document.c_str())), bytes);
                           EXPECT_EQ(readFile(at(dir, "doc.odt")), QByteArray("PK odf of before"));
                           QStringList want{QString::fromUtf8(document.c_str()),
                                            QStringLiteral("doc.odt"), QStringLiteral("filler")};
                           want.removeDuplicates();
                           want.sort();
                           EXPECT_EQ(names(dir), want);
                       }});
    }
    out.push_back({"FullDiskHardLink",
                   "doc.txt",
                   Saver::Self,
                   true,
                   [](const QString& dir, uid_t) {
                       writeFile(at(dir, "doc.txt"), kMine);
                       ASSERT_EQ(::link(QFile::encodeName(at(dir, "doc.txt")).constData(),
                                        QFile::encodeName(at(dir, "other.txt")).constData()),
                                 0);
                   },
                   {},
                   "^{END} more%(FS)",
                   "saveFailed",
                   "no backup of it could be written",
                   "~",
                   [](const QString& dir) {
                       EXPECT_EQ(readFile(at(dir, "doc.txt")), kMine);
                       EXPECT_EQ(readFile(at(dir, "other.txt")), kMine);
                       EXPECT_EQ(names(dir),
                                 (QStringList{QStringLiteral("doc.txt"), QStringLiteral("filler"),
                                              QStringLiteral("other.txt")}));
                   }});
    out.push_back(
        {"StaleTemporaryFile",
         "doc.txt",
         Saver::Self,
         false,
         [](const QString& dir, uid_t) {
             writeFile(at(dir, "doc.txt"), kMine);
             writeFile(at(dir, "other.txt"), kTheirs);
             const pid_t gone = deadPid();
             g_live = ::fork();
             if (g_live == 0) {
                 ::pause();
                 ::_exit(0);
             }
             // What a killed save of this document left; a live writer's; another
             // document's; and another program's temporary file of the same document.
             writeFile(tempOf(dir, "doc.txt", "e4d5a933", gone), "half a save");
             writeFile(tempOf(dir, "doc.txt", "e4d5a933", g_live), "a live save");
             writeFile(tempOf(dir, "other.txt", "1038e7d3", gone), "another document's");
             writeFile(at(dir, ".doc.txt.Q7xZ2k"), "another program's");
         },
         {},
         "^{END} more%(FS)",
         nullptr,
         "replaced whole",
         "",
         [](const QString& dir) {
             EXPECT_EQ(readFile(at(dir, "doc.txt")), kMine + " more");
             EXPECT_EQ(readFile(tempOf(dir, "doc.txt", "e4d5a933", g_live)), "a live save");
             EXPECT_EQ(readFile(at(dir, ".doc.txt.Q7xZ2k")), "another program's");
             QStringList left = names(dir);
             EXPECT_EQ(left.size(), 5) << left.join(QLatin1Char(' ')).toStdString();
             EXPECT_FALSE(left.filter(QStringLiteral(".other.txt~kstmp1038e7d3.")).isEmpty());
             EXPECT_EQ(left.filter(QStringLiteral(".doc.txt~kstmp")).size(), 1);
             ::kill(g_live, SIGKILL);
             ::waitpid(g_live, nullptr, 0);
         }});
    out.push_back({"LongestName",
                   kLongName.c_str(),
                   Saver::Self,
                   false,
                   [](const QString& dir, uid_t) {
                       ASSERT_EQ(kLongName.size(), 255u);
                       writeFile(at(dir, kLongName.c_str()), kMine);
                   },
                   {},
                   "^{END} more%(FS)",
                   nullptr,
                   "replaced whole",
                   "",
                   [](const QString& dir) {
                       EXPECT_EQ(readFile(at(dir, kLongName.c_str())), kMine + " more");
                       EXPECT_EQ(names(dir), QStringList{QString::fromUtf8(kLongName.c_str())});
                   }});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveSituations, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<SaveCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace

// The names a save writes beside a document: its own marker, the hash of the whole name (FNV-1a
// of "doc.txt" is e4d5a933), the writer's pid; cut to the longest name the directory allows,
// never inside a character.
TEST(SaveNames, FitTheDirectoryAndAreKnownOnlyForTheirDocument) {
    using ks::standin::backupName;
    using ks::standin::tempName;
    using ks::standin::tempWriter;
    EXPECT_EQ(tempName("doc.txt", 4321, "AbCdEf", 255),
              QByteArray(".doc.txt~kstmpe4d5a933.4321.AbCdEf"));
    EXPECT_EQ(backupName("doc.txt", 4321, "AbCdEf", 255),
              QByteArray(".doc.txt~ksbake4d5a933.4321.AbCdEf"));
    EXPECT_EQ(tempWriter(".doc.txt~kstmpe4d5a933.4321.AbCdEf", "doc.txt"), 4321);
    // Not this document's, not a temporary file, or not made this way.
    for (const char* other :
         {".doc.txt~ksbake4d5a933.4321.AbCdEf", ".doc.txt~kstmp1038e7d3.4321.AbCdEf",
          ".doc.txt~kstmpe4d5a933.04321.AbCdEf", ".doc.txt~kstmpe4d5a933.4321.AbCd",
          ".doc.txt~kstmpe4d5a933..AbCdEf", ".doc.txt.AbCdEf", "doc.txt~kstmpe4d5a933.4321.AbCdEf",
          ".dac.txt~kstmpe4d5a933.4321.AbCdEf"})
        EXPECT_EQ(tempWriter(other, "doc.txt"), std::nullopt) << other;

    const QByteArray longest = QByteArray::fromStdString(kLongName);
    const QByteArray temp = tempName(longest, 4194304, "AbCdEf", 255);
    EXPECT_LE(temp.size(), 255);
    EXPECT_GE(temp.size(), 254);  // at most one byte short: a character is two
    EXPECT_TRUE(QString::fromUtf8(temp).toUtf8() == temp) << temp.toStdString();
    EXPECT_EQ(tempWriter(temp, longest), 4194304);
    EXPECT_EQ(tempWriter(temp, longest.left(200)), std::nullopt);
}

// The two answers that write: Alt+U saves under another name and leaves the other version,
// Alt+W writes this document over it.
class ChangedOnDiskAnswers : public ks::test::StandinWindowTest {};

TEST_F(ChangedOnDiskAnswers, SaveUnderAnotherNameKeepsBothAndOverwriteReplacesTheirs) {
    write(QStringLiteral("doc.txt"), kMine);
    ASSERT_TRUE(window->openPath(dir.filePath(QStringLiteral("doc.txt"))));
    write(QStringLiteral("doc.txt"), kTheirs);
    typist.type("^{END} more");
    typist.keys("%(FS)%(U)")
        .then([&] { EXPECT_NE(window->findChild<ks::standin::FileDialog*>(), nullptr); })
        .keys("%(N){DEL}copy~")
        .run();
    EXPECT_EQ(read(QStringLiteral("doc.txt")), kTheirs);
    EXPECT_EQ(read(QStringLiteral("copy.TXT")), kMine + " more");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - copy.TXT"));

    ASSERT_TRUE(window->openPath(dir.filePath(QStringLiteral("doc.txt"))));
    write(QStringLiteral("doc.txt"), "a third version");
    typist.type("^{END} more%(FS)%(W)");
    EXPECT_EQ(read(QStringLiteral("doc.txt")), kTheirs + " more");
    EXPECT_FALSE(window->textArea()->document()->isModified());
    EXPECT_EQ(read(QStringLiteral("copy.TXT")), kMine + " more");
}
