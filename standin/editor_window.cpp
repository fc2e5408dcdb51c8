#include "standin/editor_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QSaveFile>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStyleOptionMenuItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "platform/cp1252.h"
#include "standin/dialogs.h"

namespace ks::standin {

namespace {

constexpr int kDefaultPoints = 10;
constexpr Qt::KeyboardModifiers kMods =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

// The letter or digit a key stands for, whatever Shift did to its text.
QChar letterOf(const QKeyEvent* e) {
    const int k = e->key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return QChar(static_cast<char16_t>(k));
    const QString t = e->text();
    if (t.size() == 1 && t[0].isLetterOrNumber()) return t[0].toUpper();
    return {};
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

bool isFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F35; }

bool belongsTo(const QObject* object, const QObject* owner) {
    for (const QObject* p = object; p; p = p->parent())
        if (p == owner) return true;
    return false;
}

QString plainCaption(QString caption) {
    caption = caption.section(QLatin1Char('\t'), 0, 0);
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

}  // namespace

// ---- MenuBar

void MenuBar::arm(QAction* action) {
    armed_ = action;
    update();
}

void MenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenuBar::initStyleOption(option, action);
    if (action && action == armed_) option->state |= QStyle::State_Selected | QStyle::State_HasFocus;
}

// ---- TextArea

void TextArea::keyPressEvent(QKeyEvent* e) {
    const int before = document()->revision();
    QTextEdit::keyPressEvent(e);
    if (document()->revision() == before || e->text().isEmpty()) return;
    QString shown;
    for (QChar c : e->text())
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\r')) shown += c;
    if (!shown.isEmpty()) emit typed(shown);
}

// ---- EditorWindow

EditorWindow::EditorWindow(const QString& logPath, DriveMap drives, QWidget* parent)
    : QMainWindow(parent), log_(logPath), paths_(drives, QDir::currentPath()) {
    // The dialogs start in the current directory when a drive holds it, else at the root
    // of C: (or the first drive there is).
    if (paths_.dosName(paths_.currentDir()) == paths_.currentDir() && !drives.roots.empty()) {
        const auto c = drives.roots.find(QLatin1Char('c'));
        paths_.setCurrentDir(c != drives.roots.end() ? c->second : drives.roots.begin()->second);
    }
    setObjectName(QStringLiteral("write"));
    bar_ = new MenuBar(this);
    bar_->setObjectName(QStringLiteral("menuBar"));
    bar_->setNativeMenuBar(false);
    setMenuBar(bar_);

    text_ = new TextArea(this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setAcceptRichText(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(kDefaultPoints);
    text_->document()->setDefaultFont(font);
    setCentralWidget(text_);
    connect(text_, &TextArea::typed, this, [this](const QString& t) { log_.typed(t); });
    statusBar()->setObjectName(QStringLiteral("status"));

    buildMenus();
    updateTitle();
    resize(640, 480);

    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        const bool active = s == Qt::ApplicationActive;
        if (active == active_) return;
        active_ = active;
        if (!active) bar_->arm(nullptr);
        command(active ? QStringLiteral("focus-in") : QStringLiteral("focus-out"));
    });
    command(QStringLiteral("started"), QString::number(QCoreApplication::applicationPid()));
}

EditorWindow::~EditorWindow() { qApp->removeEventFilter(this); }

QMenu* EditorWindow::addMenu(const QString& title, const QString& name) {
    QMenu* menu = bar_->addMenu(title);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name + QStringLiteral("Title"));
    return menu;
}

QAction* EditorWindow::addItem(QMenu* menu, const QString& caption, const QString& name,
                               std::function<void()> run, const QString& keys) {
    // The shortcut is shown in the menu only: the key router carries it out, with or
    // without Shift.
    QAction* a = menu->addAction(keys.isEmpty() ? caption : caption + QLatin1Char('\t') + keys);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
}

QAction* EditorWindow::acknowledge(QMenu* menu, const QString& caption, const QString& name,
                                   const QString& cmd, const QString& keys) {
    return addItem(
        menu, caption, name,
        [this, caption, cmd] {
            command(cmd);
            status(plainCaption(caption) + QStringLiteral(" (not carried out by this stand-in)"));
        },
        keys);
}

QAction* EditorWindow::action(const QString& name) const { return findChild<QAction*>(name); }

void EditorWindow::buildMenus() {
    QMenu* sys = addMenu(QStringLiteral("-"), QStringLiteral("systemMenu"));
    addItem(sys, QStringLiteral("&Restore"), QStringLiteral("sysRestore"), [this] {
        command(QStringLiteral("restore"));
        showNormal();
    });
    addItem(sys, QStringLiteral("Mi&nimize"), QStringLiteral("sysMinimize"), [this] {
        command(QStringLiteral("minimize"));
        showMinimized();
    });
    addItem(sys, QStringLiteral("Ma&ximize"), QStringLiteral("sysMaximize"), [this] {
        command(QStringLiteral("maximize"));
        showMaximized();
    });
    sys->addSeparator();
    addItem(sys, QStringLiteral("&Close"), QStringLiteral("sysClose"), [this] { close(); },
            QStringLiteral("Alt+F4"));

    QMenu* file = addMenu(QStringLiteral("&File"), QStringLiteral("fileMenu"));
    addItem(file, QStringLiteral("&New"), QStringLiteral("fileNew"), [this] { newDocument(); });
    addItem(file, QStringLiteral("&Open..."), QStringLiteral("fileOpen"), [this] { openDocument(); });
    addItem(file, QStringLiteral("&Save"), QStringLiteral("fileSave"), [this] { save(); });
    addItem(file, QStringLiteral("Save &As..."), QStringLiteral("fileSaveAs"), [this] { saveAs(); });
    file->addSeparator();
    acknowledge(file, QStringLiteral("&Print..."), QStringLiteral("filePrint"), QStringLiteral("print"));
    addItem(file, QStringLiteral("P&rint Setup..."), QStringLiteral("filePrintSetup"), [this] {
        PageSetup dlg(landscape_, this);
        if (runDialog(dlg) != QDialog::Accepted) return;
        landscape_ = dlg.landscape();
        const QString o = landscape_ ? QStringLiteral("landscape") : QStringLiteral("portrait");
        command(QStringLiteral("orientation"), o);
        status(QStringLiteral("Orientation: ") + o);
    });
    file->addSeparator();
    addItem(file, QStringLiteral("E&xit"), QStringLiteral("fileExit"), [this] { close(); });

    QMenu* edit = addMenu(QStringLiteral("&Edit"), QStringLiteral("editMenu"));
    addItem(edit, QStringLiteral("&Undo"), QStringLiteral("editUndo"),
            [this] { command(QStringLiteral("undo")); text_->undo(); }, QStringLiteral("Ctrl+Z"));
    edit->addSeparator();
    addItem(edit, QStringLiteral("Cu&t"), QStringLiteral("editCut"),
            [this] { command(QStringLiteral("cut")); text_->cut(); }, QStringLiteral("Ctrl+X"));
    addItem(edit, QStringLiteral("&Copy"), QStringLiteral("editCopy"),
            [this] { command(QStringLiteral("copy")); text_->copy(); }, QStringLiteral("Ctrl+C"));
    addItem(edit, QStringLiteral("&Paste"), QStringLiteral("editPaste"),
            [this] {
                command(QStringLiteral("paste"));
                // Plain text only: the rich-text paste of Qt 6.4 crashes on an unowned
                // X clipboard.
                const QString clip = QGuiApplication::clipboard()->text();
                if (!clip.isEmpty()) text_->insertPlainText(clip);
            },
            QStringLiteral("Ctrl+V"));

    QMenu* find = addMenu(QStringLiteral("Fi&nd"), QStringLiteral("findMenu"));
    acknowledge(find, QStringLiteral("&Find..."), QStringLiteral("findFind"), QStringLiteral("find"));
    acknowledge(find, QStringLiteral("R&eplace..."), QStringLiteral("findReplace"), QStringLiteral("replace"));
    acknowledge(find, QStringLiteral("Find &Next"), QStringLiteral("findNext"), QStringLiteral("find-next"),
                QStringLiteral("F3"));
    find->addSeparator();
    acknowledge(find, QStringLiteral("&Go To Page..."), QStringLiteral("findGoTo"), QStringLiteral("goto-page"),
                QStringLiteral("F4"));

    QMenu* chr = addMenu(QStringLiteral("&Character"), QStringLiteral("characterMenu"));
    addItem(chr, QStringLiteral("&Normal"), QStringLiteral("charNormal"),
            [this] { toggleFormat(QStringLiteral("normal")); }, QStringLiteral("F5"));
    addItem(chr, QStringLiteral("&Bold"), QStringLiteral("charBold"),
            [this] { toggleFormat(QStringLiteral("bold")); }, QStringLiteral("Ctrl+B"));
    addItem(chr, QStringLiteral("&Italic"), QStringLiteral("charItalic"),
            [this] { toggleFormat(QStringLiteral("italic")); }, QStringLiteral("Ctrl+I"));
    addItem(chr, QStringLiteral("&Underline"), QStringLiteral("charUnderline"),
            [this] { toggleFormat(QStringLiteral("underline")); }, QStringLiteral("Ctrl+U"));
    chr->addSeparator();
    addItem(chr, QStringLiteral("Su&perscript"), QStringLiteral("charSuperscript"),
            [this] { toggleFormat(QStringLiteral("superscript")); });
    addItem(chr, QStringLiteral("Subs&cript"), QStringLiteral("charSubscript"),
            [this] { toggleFormat(QStringLiteral("subscript")); });
    chr->addSeparator();
    addItem(chr, QStringLiteral("&Reduce Font"), QStringLiteral("charReduce"), [this] { stepFontSize(-2); });
    addItem(chr, QStringLiteral("&Enlarge Font"), QStringLiteral("charEnlarge"), [this] { stepFontSize(2); });
    chr->addSeparator();
    acknowledge(chr, QStringLiteral("&Fonts..."), QStringLiteral("charFonts"), QStringLiteral("fonts"));

    QMenu* par = addMenu(QStringLiteral("&Paragraph"), QStringLiteral("paragraphMenu"));
    addItem(par, QStringLiteral("&Normal"), QStringLiteral("parNormal"), [this] {
        command(QStringLiteral("paragraph-normal"));
        QTextCursor c = text_->textCursor();
        QTextBlockFormat f;
        f.setAlignment(Qt::AlignLeft);
        f.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        f.setLeftMargin(0);
        f.setRightMargin(0);
        f.setTextIndent(0);
        c.mergeBlockFormat(f);
    });
    par->addSeparator();
    addItem(par, QStringLiteral("&Left"), QStringLiteral("parLeft"),
            [this] { setAlignment(Qt::AlignLeft, QStringLiteral("align-left")); });
    addItem(par, QStringLiteral("&Centered"), QStringLiteral("parCentered"),
            [this] { setAlignment(Qt::AlignHCenter, QStringLiteral("align-center")); });
    addItem(par, QStringLiteral("&Right"), QStringLiteral("parRight"),
            [this] { setAlignment(Qt::AlignRight, QStringLiteral("align-right")); });
    addItem(par, QStringLiteral("&Justified"), QStringLiteral("parJustified"),
            [this] { setAlignment(Qt::AlignJustify, QStringLiteral("justify")); });
    par->addSeparator();
    addItem(par, QStringLiteral("&Single Space"), QStringLiteral("parSingle"),
            [this] { setSpacing(100, QStringLiteral("single-space")); });
    addItem(par, QStringLiteral("&1 1/2 Space"), QStringLiteral("parOneAndHalf"),
            [this] { setSpacing(150, QStringLiteral("one-and-half-space")); });
    addItem(par, QStringLiteral("&Double Space"), QStringLiteral("parDouble"),
            [this] { setSpacing(200, QStringLiteral("double-space")); });
    par->addSeparator();
    acknowledge(par, QStringLiteral("&Indents..."), QStringLiteral("parIndents"), QStringLiteral("indents"));

    QMenu* doc = addMenu(QStringLiteral("&Document"), QStringLiteral("documentMenu"));
    addItem(doc, QStringLiteral("&Ruler On"), QStringLiteral("docRuler"), [this] {
        QAction* a = action(QStringLiteral("docRuler"));
        const bool on = a->text() == QLatin1String("&Ruler On");
        a->setText(on ? QStringLiteral("&Ruler Off") : QStringLiteral("&Ruler On"));
        command(on ? QStringLiteral("ruler-on") : QStringLiteral("ruler-off"));
        status(on ? QStringLiteral("Ruler on") : QStringLiteral("Ruler off"));
    });
    acknowledge(doc, QStringLiteral("&Tabs..."), QStringLiteral("docTabs"), QStringLiteral("tabs"));
    acknowledge(doc, QStringLiteral("&Page Layout..."), QStringLiteral("docPageLayout"),
                QStringLiteral("page-layout"));
}

// ---- keys

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Keep Qt's shortcut map (menu bar mnemonics, label buddies, Alt-alone) out of the
        // way: every Alt, Ctrl and function key is a plain key event for the router.
        auto* k = static_cast<QKeyEvent*>(event);
        if (!belongsTo(watched, this)) return false;
        if ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) || isFunctionKey(k->key())) {
            event->accept();
            return true;
        }
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    if (!watched->isWidgetType() || event == redispatched_ || !belongsTo(watched, this)) return false;
    if (QDialog* dialog = currentDialog(); dialog && !belongsTo(watched, dialog) &&
                                           !QApplication::activePopupWidget()) {
        // Typed ahead of the dialog: it belongs to the dialog, as the keyboard queue would have
        // delivered it there.
        auto* k = static_cast<QKeyEvent*>(event);
        QKeyEvent forwarded(k->type(), k->key(), k->modifiers(), k->nativeScanCode(),
                            k->nativeVirtualKey(), k->nativeModifiers(), k->text(),
                            k->isAutoRepeat(), k->count());
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QCoreApplication::sendEvent(target, &forwarded);
        return true;
    }
    if (event == lastEvent_ && lastReceiver_ && watched != lastReceiver_ &&
        belongsTo(lastReceiver_, watched))
        return false;  // the same event propagating to a parent
    lastEvent_ = event;
    lastReceiver_ = watched;
    auto* k = static_cast<QKeyEvent*>(event);
    log_.line(EditorLog::keyLine(*k));
    if (type == QEvent::KeyRelease) return false;
    return routeKey(static_cast<QWidget*>(watched), k);
}

bool EditorWindow::routeKey(QWidget*, QKeyEvent* k) {
    const auto mods = k->modifiers() & kMods;
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = k->key();
    const QChar letter = letterOf(k);
    if (isModifierKey(key)) return false;

    if (QWidget* popup = QApplication::activePopupWidget()) {
        // Inside an open menu a mnemonic is the plain letter; Qt's menus take it only
        // without Alt+Shift, so it is handed on bare.
        auto* menu = qobject_cast<QMenu*>(popup);
        if (!menu || ctrl || letter.isNull() || !(mods & (Qt::AltModifier | Qt::ShiftModifier)))
            return false;
        QKeyEvent bare(QEvent::KeyPress, key, Qt::NoModifier, QString(letter.toLower()));
        const QEvent* outer = redispatched_;
        redispatched_ = &bare;
        QCoreApplication::sendEvent(menu, &bare);
        redispatched_ = outer;
        return true;
    }

    if (QWidget* modal = currentDialog()) {
        if (alt && !ctrl && !letter.isNull()) {
            dialogMnemonic(modal, letter);
            return true;
        }
        return false;
    }

    if (bar_->armed()) {
        switch (key) {
        case Qt::Key_Left: moveArmed(-1); return true;
        case Qt::Key_Right: moveArmed(1); return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            QAction* a = bar_->armed();
            bar_->arm(nullptr);
            bar_->setActiveAction(a);
            return true;
        }
        case Qt::Key_Escape:
        case Qt::Key_F10: bar_->arm(nullptr); return true;
        default:
            if (!ctrl && !letter.isNull()) {
                bar_->arm(nullptr);
                openMenuByLetter(letter);
                return true;
            }
            bar_->arm(nullptr);
        }
    }

    if (key == Qt::Key_F10 && !(mods & ~Qt::ShiftModifier)) {
        const auto actions = bar_->actions();
        if (actions.size() > 1) bar_->arm(actions.at(1));  // the first menu after the system menu
        return true;
    }
    if (alt && !ctrl) {
        if (!letter.isNull()) openMenuByLetter(letter);
        return true;  // no Alt key types into the text
    }
    if (ctrl && !alt) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pageBreak();
            return true;
        }
        static const std::map<QChar, QString> table = {
            {QLatin1Char('Z'), QStringLiteral("editUndo")},  {QLatin1Char('X'), QStringLiteral("editCut")},
            {QLatin1Char('C'), QStringLiteral("editCopy")},  {QLatin1Char('V'), QStringLiteral("editPaste")},
            {QLatin1Char('B'), QStringLiteral("charBold")},  {QLatin1Char('I'), QStringLiteral("charItalic")},
            {QLatin1Char('U'), QStringLiteral("charUnderline")}};
        if (const auto it = table.find(letter); it != table.end()) {
            action(it->second)->trigger();
            return true;
        }
        return false;
    }
    if (!alt && !ctrl) {
        const char* name = key == Qt::Key_F3 ? "findNext" : key == Qt::Key_F4 ? "findGoTo"
                         : key == Qt::Key_F5 ? "charNormal" : nullptr;
        if (name) {
            action(QLatin1String(name))->trigger();
            return true;
        }
    }
    return false;
}

bool EditorWindow::openMenuByLetter(QChar letter) {
    for (QAction* a : bar_->actions()) {
        if (a->menu() && a->isEnabled() && mnemonicOf(a->text()) == letter.toUpper()) {
            bar_->setActiveAction(a);
            return true;
        }
    }
    return false;
}

void EditorWindow::moveArmed(int step) {
    const auto actions = bar_->actions();
    if (actions.isEmpty()) return;
    const qsizetype n = actions.size();
    const qsizetype at = std::max<qsizetype>(0, actions.indexOf(bar_->armed()));
    bar_->arm(actions.at((at + step + n) % n));
}

// ---- documents

void EditorWindow::command(const QString& name, const QString& argument) { log_.command(name, argument); }

void EditorWindow::status(const QString& text) { statusBar()->showMessage(text); }

void EditorWindow::updateTitle() {
    setWindowTitle(QStringLiteral("Write - ") +
                   (file_.isEmpty() ? QStringLiteral("(Untitled)") : QFileInfo(file_).fileName()));
}

bool EditorWindow::maybeSave() {
    if (!text_->document()->isModified()) return true;
    command(QStringLiteral("ask-save"));
    const QString name = file_.isEmpty() ? QStringLiteral("(Untitled)") : QFileInfo(file_).fileName();
    const auto answer = Question::ask(this, QStringLiteral("saveChanges"),
                                      QStringLiteral("Save current changes to %1?").arg(name));
    command(QStringLiteral("answer"), answer == Question::Yes  ? QStringLiteral("yes")
                                      : answer == Question::No ? QStringLiteral("no")
                                                               : QStringLiteral("cancel"));
    if (answer == Question::Cancel) return false;
    if (answer == Question::No) return true;
    return save();
}

void EditorWindow::newDocument() {
    if (!maybeSave()) return;
    command(QStringLiteral("new"));
    text_->clear();
    text_->setCurrentCharFormat(QTextCharFormat());
    text_->document()->clearUndoRedoStacks();
    text_->document()->setModified(false);
    file_.clear();
    crlf_ = true;
    utf8_ = true;
    updateTitle();
    status(QStringLiteral("New document"));
}

void EditorWindow::openDocument() {
    if (!maybeSave()) return;
    command(QStringLiteral("open-dialog"));
    FileDialog dlg(FileDialog::Kind::Open, paths_, QString(), this);
    if (runDialog(dlg) != QDialog::Accepted) {
        command(QStringLiteral("open-cancelled"));
        return;
    }
    openPath(dlg.typedName(), true);
}

bool EditorWindow::openPath(const QString& typed, bool dos) {
    command(QStringLiteral("open"), typed);
    QString host;
    QString error;
    if (dos || DosPaths::looksDos(typed)) {
        const PathResult r = paths_.resolve(typed);
        host = r.host;
        error = r.error;
    } else {
        host = QDir::cleanPath(QDir(paths_.currentDir()).absoluteFilePath(typed));
    }
    QFile f(host);
    if (error.isEmpty() && (QFileInfo(host).isDir() || !f.open(QIODevice::ReadOnly)))
        error = QFileInfo::exists(host) ? QStringLiteral("cannot read %1").arg(host)
                                        : QStringLiteral("cannot find %1").arg(host);
    if (!error.isEmpty()) {
        command(QStringLiteral("open-failed"), typed);
        status(QStringLiteral("Cannot open %1: %2").arg(typed, error));
        return false;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = utf8.decode(bytes);
    utf8_ = !utf8.hasError();
    if (!utf8_) content = cp1252::toQString(bytes.toStdString());
    crlf_ = bytes.contains("\r\n") || !bytes.contains('\n');
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // A form feed opening a line is a page break before that paragraph.
    QStringList lines = content.split(QLatin1Char('\n'));
    std::set<int> breaks;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1Char('\f'))) {
            breaks.insert(i);
            lines[i].remove(0, 1);
        }
    }
    text_->clear();
    text_->setCurrentCharFormat(QTextCharFormat());  // a new document starts in plain text
    text_->setPlainText(lines.join(QLatin1Char('\n')));
    if (!breaks.empty()) {
        QTextBlock b = text_->document()->begin();
        for (int i = 0; b.isValid(); b = b.next(), ++i) {
            if (!breaks.contains(i)) continue;
            QTextCursor c(b);
            QTextBlockFormat fmt;
            fmt.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.mergeBlockFormat(fmt);
        }
    }
    text_->document()->clearUndoRedoStacks();
    text_->document()->setModified(false);
    text_->moveCursor(QTextCursor::Start);
    file_ = QFileInfo(host).absoluteFilePath();
    paths_.setCurrentDir(QFileInfo(file_).absolutePath());
    updateTitle();
    command(QStringLiteral("opened"), file_);
    status(QStringLiteral("Opened ") + paths_.dosName(file_));
    return true;
}

bool EditorWindow::writeTo(const QString& hostPath) {
    QString out;
    for (QTextBlock b = text_->document()->begin(); b.isValid(); b = b.next()) {
        if (b != text_->document()->begin()) out += crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out += QLatin1Char('\f');
        out += b.text();
    }
    // A document read as cp1252 is written back as cp1252 unless it now holds a character
    // cp1252 has no byte for; then it becomes UTF-8 rather than losing that character.
    bool cp = !utf8_;
    if (cp)
        for (char32_t c : out.toUcs4()) cp = cp && cp1252::fromUnicode(c) >= 0;
    const QByteArray bytes = cp ? QByteArray::fromStdString(cp1252::fromQString(out)) : out.toUtf8();
    utf8_ = !cp;

    QSaveFile f(hostPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        command(QStringLiteral("save-failed"), hostPath);
        status(QStringLiteral("Cannot save %1: %2").arg(hostPath, f.errorString()));
        return false;
    }
    text_->document()->setModified(false);
    command(QStringLiteral("save"), hostPath);
    status(QStringLiteral("Saved ") + paths_.dosName(hostPath));
    return true;
}

bool EditorWindow::save() {
    if (file_.isEmpty()) return saveAs();
    return writeTo(file_);
}

bool EditorWindow::saveAs() {
    command(QStringLiteral("saveas-dialog"));
    const QString initial = file_.isEmpty() ? QString() : QFileInfo(file_).fileName();
    if (!file_.isEmpty()) paths_.setCurrentDir(QFileInfo(file_).absolutePath());
    FileDialog dlg(FileDialog::Kind::SaveAs, paths_, initial, this);
    if (runDialog(dlg) != QDialog::Accepted) {
        command(QStringLiteral("saveas-cancelled"));
        return false;
    }
    const QString typed = dlg.typedName();
    command(QStringLiteral("saveas"), typed);
    QString name = typed;
    const qsizetype sep = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    if (name.lastIndexOf(QLatin1Char('.')) <= std::max(sep, colon)) name += dlg.extension();
    const PathResult r = paths_.resolve(name);
    if (!r.ok()) {
        command(QStringLiteral("save-failed"), typed);
        status(QStringLiteral("Cannot save %1: %2").arg(typed, r.error));
        return false;
    }
    const QString host = r.host;
    if (QFileInfo::exists(host) && QFileInfo(host).absoluteFilePath() != file_) {
        command(QStringLiteral("ask-replace"), host);
        const auto answer = Question::ask(this, QStringLiteral("replaceFile"),
                                          QStringLiteral("Replace existing %1?").arg(paths_.dosName(host)),
                                          false);
        if (answer != Question::Yes) return false;
    }
    if (!writeTo(host)) return false;
    file_ = QFileInfo(host).absoluteFilePath();
    paths_.setCurrentDir(QFileInfo(file_).absolutePath());
    updateTitle();
    return true;
}

void EditorWindow::closeEvent(QCloseEvent* e) {
    if (!maybeSave()) {
        e->ignore();
        return;
    }
    command(QStringLiteral("exit"));
    e->accept();
}

// ---- formatting

void EditorWindow::toggleFormat(const QString& name) {
    const QTextCharFormat now = text_->currentCharFormat();
    QTextCharFormat f;
    if (name == QLatin1String("bold")) {
        f.setFontWeight(now.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    } else if (name == QLatin1String("italic")) {
        f.setFontItalic(!now.fontItalic());
    } else if (name == QLatin1String("underline")) {
        f.setFontUnderline(!now.fontUnderline());
    } else if (name == QLatin1String("superscript") || name == QLatin1String("subscript")) {
        const auto want = name == QLatin1String("superscript") ? QTextCharFormat::AlignSuperScript
                                                                : QTextCharFormat::AlignSubScript;
        f.setVerticalAlignment(now.verticalAlignment() == want ? QTextCharFormat::AlignNormal : want);
    } else {  // normal
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontUnderline(false);
        f.setVerticalAlignment(QTextCharFormat::AlignNormal);
        f.setFontPointSize(kDefaultPoints);
    }
    text_->mergeCurrentCharFormat(f);
    command(name);
}

void EditorWindow::stepFontSize(int points) {
    double size = text_->currentCharFormat().fontPointSize();
    if (size <= 0) size = kDefaultPoints;
    size = std::clamp(size + points, 4.0, 72.0);
    QTextCharFormat f;
    f.setFontPointSize(size);
    text_->mergeCurrentCharFormat(f);
    command(points < 0 ? QStringLiteral("reduce-font") : QStringLiteral("enlarge-font"),
            QString::number(size));
}

void EditorWindow::setSpacing(int percent, const QString& name) {
    QTextCursor c = text_->textCursor();
    QTextBlockFormat f;
    f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(f);
    command(name);
}

void EditorWindow::setAlignment(Qt::Alignment alignment, const QString& name) {
    text_->setAlignment(alignment);
    command(name);
}

void EditorWindow::pageBreak() {
    QTextCursor c = text_->textCursor();
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(f);
    text_->setTextCursor(c);
    command(QStringLiteral("pagebreak"));
}

}  // namespace ks::standin
