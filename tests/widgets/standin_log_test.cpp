// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in editor's log lines and its DOS path handling.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include "standin/formats/dos_paths.h"
#include "standin/log/editor_log.h"
#include "standin/window/editor_window.h"
#include "tests/support/qt_print.h"

using namespace ks::standin;

TEST(StandinLog, KeyLines) {
    struct Case {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        // The fields are action, key name, modifiers and text, with a dash for no modifiers or no
        // text. Text is written as code points, so "ab" gives U+0061,U+0062, and a key without a
        // usable name is shown by its character, as in U+20AC.
        QString line;
    } cases[] = {
        {QEvent::KeyPress, Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("F"),
         QStringLiteral("press F Alt+Shift U+0046")},
        // Qt reports a modifier key's own event with that modifier flipped.
        {QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, {}, QStringLiteral("release Alt Alt -")},
        {QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
         QStringLiteral("press Return - U+000D")},
        {QEvent::KeyPress,
         Qt::Key_Home,
         Qt::ControlModifier | Qt::ShiftModifier,
         {},
         QStringLiteral("press Home Ctrl+Shift -")},
        {QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier, {}, QStringLiteral("press F10 - -")},
        {QEvent::KeyPress, Qt::Key_copyright, Qt::NoModifier, QStringLiteral("\u00A9"),
         QStringLiteral("press U+00A9 - U+00A9")},
        {QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u20AC"),
         QStringLiteral("press U+20AC - U+20AC")},
        {QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17"),
         QStringLiteral("press W Ctrl U+0017")},
        {QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("ab"),
         QStringLiteral("press A - U+0061,U+0062")},
    };
    for (const Case& c : cases) {
        QKeyEvent e(c.type, c.key, c.mods, c.text);
        EXPECT_EQ(EditorLog::keyLine(e), c.line);
    }
}

// Each key must give one press, one release and, where a character was inserted, one typed line
// between them. Backspace carries the text U+0008 but inserts nothing, so it has no typed line.
TEST(StandinLog, EveryEventOnceAndTypedCharacters) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier\n");  // the log is appended to, never truncated
    }
    {
        // The window lives only in this block, so it is destroyed before the log is read back.
        EditorWindow w(path, DriveMap::standard());
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.textArea()->setFocus();
        // Clicking with a modifier makes QTest send Shift's own press and release around those of
        // A, so this one call accounts for five of the expected lines.
        QTest::sendKeyEvent(QTest::Click, w.textArea(), Qt::Key_A, QStringLiteral("A"),
                            Qt::ShiftModifier);
        QTest::keyClick(w.textArea(), Qt::Key_Backspace);
        QTest::keyClick(w.textArea(), Qt::Key_copyright, Qt::NoModifier);
        w.textArea()->document()->setModified(false);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QStringList want = {
        QStringLiteral("earlier"),
        QStringLiteral("cmd started ") + pid,
        QStringLiteral("press Shift Shift -"),
        QStringLiteral("press A Shift U+0041"),
        QStringLiteral("typed U+0041"),
        QStringLiteral("release A Shift U+0041"),
        QStringLiteral("release Shift - -"),
        QStringLiteral("press Backspace - U+0008"),
        QStringLiteral("release Backspace - U+0008"),
        QStringLiteral("press U+00A9 - U+00A9"),
        QStringLiteral("typed U+00A9"),
        QStringLiteral("release U+00A9 - U+00A9"),
    };
    QStringList got = lines;
    // Focus changes depend on the windowing system, so their lines are dropped before the exact
    // comparison. What remains must match in order and number, and a doubled line would fail.
    got.removeIf([](const QString& l) { return l.startsWith(QLatin1String("cmd focus-")); });
    got.removeIf([](const QString& l) { return l == QLatin1String("cmd exit"); });
    EXPECT_EQ(got, want) << lines.join(QLatin1Char('|')).toStdString();
}

// Drives C and D are separate temporary directories, E points at a directory that is never
// created, and A has no entry. A mapped drive that is "not ready" can thus be told from an
// unmapped one that is "not available".
class StandinPaths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(c.isValid() && d.isValid());
        QDir(c.path()).mkpath(QStringLiteral("Docs/Old"));
        QFile f(c.filePath(QStringLiteral("Docs/Letter.WRI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        drives.roots[QLatin1Char('c')] = c.path();
        drives.roots[QLatin1Char('d')] = d.path();
        drives.roots[QLatin1Char('e')] = c.filePath(QStringLiteral("missing"));
    }
    QTemporaryDir c, d;
    DriveMap drives;
};

TEST_F(StandinPaths, Resolve) {
    // The current directory is C:\Docs, so relative rows start there. Old\..\..\..\..\x goes down
    // to Docs\Old, climbs to Docs and then to the root, and stays there for the last two steps,
    // giving x in the root of C.
    DosPaths paths(drives, c.filePath(QStringLiteral("Docs")));
    struct Case {
        QString typed;
        QString host;  // relative to C:'s root; "D:" prefix for drive D
        QString error;
    } cases[] = {
        {QStringLiteral("C:\\Docs\\Letter.WRI"), QStringLiteral("Docs/Letter.WRI"), {}},
        {QStringLiteral("c:\\DOCS\\letter.wri"),
         QStringLiteral("Docs/Letter.WRI"),
         {}},                                                                   // case differs
        {QStringLiteral("letter.wri"), QStringLiteral("Docs/Letter.WRI"), {}},  // current directory
        {QStringLiteral("C:letter.wri"),
         QStringLiteral("Docs/Letter.WRI"),
         {}},                                                          // current dir of C:
        {QStringLiteral("\\new.wri"), QStringLiteral("new.wri"), {}},  // root of current drive
        {QStringLiteral("Old\\..\\..\\..\\..\\x"),
         QStringLiteral("x"),
         {}},  // ".." stops at the root
        {QStringLiteral("C:/Docs/Old/"), QStringLiteral("Docs/Old"), {}},
        {QStringLiteral("D:LETTER.WRI"),
         QStringLiteral("D:LETTER.WRI"),
         {}},  // root of another drive
        {QStringLiteral("A:LETTER.WRI"), {}, QStringLiteral("drive A: not available")},
        {QStringLiteral("e:\\x"), {}, QStringLiteral("drive E: not ready")},
    };
    for (const Case& k : cases) {
        const PathResult r = paths.resolve(k.typed);
        EXPECT_EQ(r.error, k.error) << k.typed.toStdString();
        if (!k.error.isEmpty()) continue;
        const QString want = k.host.startsWith(QLatin1String("D:"))
                                 ? d.filePath(k.host.mid(2))
                                 : QDir::cleanPath(c.filePath(k.host));
        EXPECT_EQ(r.host, want) << k.typed.toStdString();
    }
    EXPECT_EQ(paths.dosName(c.filePath(QStringLiteral("Docs/Letter.WRI"))),
              QStringLiteral("C:\\Docs\\Letter.WRI"));
    EXPECT_EQ(paths.dosName(d.path()), QStringLiteral("D:\\"));
}

TEST_F(StandinPaths, StandardMapAndParsing) {
    DosPaths standard(DriveMap::standard(), QStringLiteral("/tmp"));
    EXPECT_EQ(standard.resolve(QStringLiteral("C:\\etc\\hostname")).host,
              QStringLiteral("/etc/hostname"));
    EXPECT_EQ(standard.dosName(QStringLiteral("/usr/bin")), QStringLiteral("C:\\usr\\bin"));

    // Spaces, the letter's case and a trailing slash are normalised. Entries without an equals
    // sign, with a two-letter drive, a relative path or an empty path are dropped, which leaves
    // two of six.
    const DriveMap m =
        DriveMap::parse(QStringLiteral("c=/srv/docs, A=/media/usb/,bad,zz=/x,b=relative,d="));
    ASSERT_EQ(m.roots.size(), 2u);
    EXPECT_EQ(m.roots.at(QLatin1Char('c')), QStringLiteral("/srv/docs"));
    EXPECT_EQ(m.roots.at(QLatin1Char('a')), QStringLiteral("/media/usb"));

    // A directory on no drive keeps host meaning.
    DriveMap only;
    only.roots[QLatin1Char('a')] = d.path();
    // Only A is mapped, to d, so the directory under c has no DOS name: relative names are joined
    // to it as host paths, and dosName returns it unchanged.
    DosPaths outside(only, c.path());
    EXPECT_EQ(outside.resolve(QStringLiteral("Docs/Letter.WRI")).host,
              c.filePath(QStringLiteral("Docs/Letter.WRI")));
    EXPECT_EQ(outside.dosName(c.path()), c.path());

    // A drive letter with a colon, or a backslash in the name, marks a DOS path; forward slashes
    // or a bare file name do not.
    EXPECT_TRUE(DosPaths::looksDos(QStringLiteral("C:\\X.WRI")));
    EXPECT_TRUE(DosPaths::looksDos(QStringLiteral("a:x")));
    EXPECT_TRUE(DosPaths::looksDos(QStringLiteral("dir\\x")));
    EXPECT_FALSE(DosPaths::looksDos(QStringLiteral("/home/x.wri")));
    EXPECT_FALSE(DosPaths::looksDos(QStringLiteral("x.wri")));
}
