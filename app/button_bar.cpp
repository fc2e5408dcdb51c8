// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/button_bar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <algorithm>
#include <iostream>

#include "app/accessibility.h"
#include "app/editor_choice.h"
#include "bar/notice.h"
#include "bar/placement.h"
#include "commands/commands.h"
#include "dialogs/form.h"
#include "dialogs/placement.h"
#include "editor_link/command_table.h"
#include "editor_link/profiles.h"
#include "file_utils/file_utils.h"
#include "kswrite_version.h"
#include "launchers/launchers.h"
#include "platform/cp1252.h"
#include "platform/fonts.h"
#include "platform/units.h"
#include "text_insertion/text_insertion.h"
#include "timed/clock.h"
#include "timed/timed.h"

namespace ks::app {

namespace {

// In twips, like the other coordinates here; units::px turns it into pixels. A control whose left
// is 810 or more lies outside the visible client area.
constexpr int kClientWidth = 810;
constexpr int kClientHeight = 6375;

using dialogs::q;

// Text1 only holds the focus out of sight; it must not take the bar's menu shortcuts
// (Ctrl+C, Ctrl+O ...) for itself.
class FocusSink : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Returning false leaves the override unaccepted, so Qt goes on to match the key against the
    // window's shortcuts. Other events keep the normal line edit behaviour.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) return false;
        return QLineEdit::event(e);
    }
};

// Return presses the focused button, as Space does.
class BarButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            animateClick();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(units::rect(left, top, width, height));
}

QFont standardButtonFont() { return fonts::font("MS Sans Serif", 8.25); }

// The property that holds a button's own help text.
constexpr const char* kHelp = "ksHelp";

QPushButton* button(QWidget* parent, const QString& name, const char* caption, const char* help,
                    int l, int t, int w, int h) {
    auto* b = new BarButton(q(caption), parent);
    b->setObjectName(name);
    b->setAccessibleName(q(caption).trimmed());
    // Kept with the button: a tooltip changed for an editor goes back to it.
    b->setProperty(kHelp, q(help));
    b->setToolTip(q(help));
    b->setAccessibleDescription(q(help));
    b->setFont(standardButtonFont());
    b->setAutoDefault(false);
    place(b, l, t, w, h);
    return b;
}

// The menu bar is as narrow as the bar: the clock text has to fit in it on one line.
class NarrowMenuBar : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_MenuBarHMargin:
            case PM_MenuBarItemSpacing:
            case PM_MenuBarPanelWidth: return 0;
            default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuBarItem) return size + QSize(2, 4);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    // After Alt or F10 the menu bar has the keyboard: its entry shows in the selection's
    // colours, so the menu is seen to be ready.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item && widget && widget->hasFocus() &&
            (item->state & State_Selected)) {
            painter->fillRect(item->rect, item->palette.highlight());
            painter->setPen(item->palette.highlightedText().color());
            painter->drawText(item->rect, Qt::AlignCenter | Qt::TextShowMnemonic, item->text);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Whether an item carries a check mark that shows a state, and whether it starts with it.
enum class Mark { None, Off, On };

struct MenuBuilder {
    QMenu* menu;

    QAction* add(const QString& name, const char* caption, Mark mark = Mark::None,
                 const QKeySequence& shortcut = {}) {
        auto* a = menu->addAction(q(caption));
        a->setObjectName(name);
        a->setCheckable(mark != Mark::None);
        a->setChecked(mark == Mark::On);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        return a;
    }
    void separator(const QString& name) { menu->addSeparator()->setObjectName(name); }
    QMenu* sub(const QString& name, const char* caption) {
        auto* m = menu->addMenu(q(caption));
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    }
};

}  // namespace

ButtonBar::ButtonBar(platform::Platform& os, std::shared_ptr<timed::ClockText> clockText)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      os_(os),
      clockText_(std::move(clockText)) {
    setObjectName(QStringLiteral("ButtonBar"));
    installAccessibility();
    // The window has no title; a screen reader names it by this.
    setAccessibleName(QStringLiteral("Keystrip/Write"));
    setAccessibleDescription(QStringLiteral("Button bar that types commands into Write"));
    // The bar is rarely the active window: the editor beside it has the keyboard.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(QString());
    buildControls();
    buildMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // the client area and the menu bar
    // What a command did not do is told beside the bar, never in a box to every click.
    auto* notice = new bar::Notice(*this, std::cerr);
    editor_ = std::make_unique<editor_link::EditorLink>(
        editor_link::EditorLink::Services{os_.user, os_.keys, os_.kernel, os_.msg},
        [this] { return cp1252::fromQString(label1_->text()); }, notice);

    // Each subsystem is handed its own controls and the services it uses, and says what it
    // wired.
    wiring_.add(text_insertion::install(textMenus_, *editor_, {os_.msg, os_.clock}));
    wiring_.add(timed::install(*this, timed_, *editor_, clockText_));
    wiring_.add(bar::install(*this, placement_, *editor_, {os_.user, os_.screen}));
    wiring_.add(commands::install(*this, commands_, *editor_,
                                  {os_.program, os_.session, os_.msg, os_.clipboard}));
    wiring_.add(launchers::install(*this, launchers_, *editor_,
                                   {os_.desktop, os_.shell, os_.msg, os_.screen}));
    wiring_.add(file_utils::install(*this, fileUtils_, *editor_,
                                    {os_.files, os_.msg, os_.pump, os_.screen}));
}

// The members go before the child widgets, which the QWidget base deletes afterwards. A child's
// destructor therefore must not use editor_ or wiring_.
ButtonBar::~ButtonBar() = default;

void ButtonBar::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(units::px(kClientWidth), units::px(kClientHeight));
    client->setAutoFillBackground(true);
    QPalette black = client->palette();
    black.setColor(QPalette::Window, Qt::black);
    client->setPalette(black);
    setCentralWidget(client);

    // Out of sight to the right of the client area, first in the tab order.
    text1_ = new FocusSink(QStringLiteral("Text1"), client);
    text1_->setObjectName(QStringLiteral("Text1"));
    place(text1_, 1080, 2940, 1215, 285);
    // It takes the focus when the bar gives it, never by Tab.
    text1_->setFocusPolicy(Qt::ClickFocus);
    keepOutOfSight(text1_);

    auto* label5 = new QLabel(QStringLiteral("K S / W"), client);
    label5->setObjectName(QStringLiteral("Label5"));
    label5->setAlignment(Qt::AlignCenter);
    label5->setAutoFillBackground(true);
    QPalette grey = label5->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    grey.setColor(QPalette::WindowText, Qt::white);
    grey.setColor(QPalette::Button, QColor(128, 128, 128));
    label5->setPalette(grey);
    label5->setFont(fonts::font("MS Serif", 6.75, true));
    place(label5, 0, 0, 675, 165);

    auto addCommand = [&](const editor_link::CommandButton& c, const QString& name) {
        QPushButton* b = button(client, name, c.caption, c.help, c.left, c.top, c.width, c.height);
        if (c.font)
            b->setFont(fonts::font(c.font->family, c.font->points, c.font->bold, c.font->italic,
                                   c.font->underline));
        QPalette p = b->palette();
        p.setColor(QPalette::Window, Qt::black);
        b->setPalette(p);
        return b;
    };

    QPushButton* newFile = addCommand(editor_link::kNewFile, QStringLiteral("NewFile"));
    connect(newFile, &QPushButton::clicked, this, [this] { editor_link::onNewFile(*editor_); });
    wiring_.add(newFile);
    QPushButton* openFile = addCommand(editor_link::kOpenFile, QStringLiteral("OpenFile"));
    connect(openFile, &QPushButton::clicked, this, [this] { editor_link::onOpenFile(*editor_); });
    wiring_.add(openFile);
    for (const auto& c : editor_link::command1Table()) {
        QPushButton* b = addCommand(c, arrayName("Command1", c.index));
        const int index = c.index;
        connect(b, &QPushButton::clicked, this,
                [this, index] { editor_link::onCommand1(*editor_, index); });
        wiring_.add(b);
    }

    commands_.exitBothButton = button(client, QStringLiteral("Xboth"), "XBoth",
                                      "Exit Write and the bar", 0, 6150, 495, 255);
    commands_.exitBar = button(client, QStringLiteral("Command2"), "Xpb",
                               "Exit the bar; Write stays", 450, 6150, 375, 255);

    // Tog sits over the right end of the title label and starts above the client area.
    QPushButton* tog =
        button(client, QStringLiteral("Tog"), bar::kTogOff,
               "Automatic menu on or off: while on, pointing at the title opens the menu", 660, -30,
               165, 195);
    tog->setPalette(grey);
    tog->setFont(fonts::font("MS Sans Serif", 8.25, true));

    label1_ = new QLabel(QStringLiteral("MSWRITE_MENU"), client);
    label1_->setObjectName(QStringLiteral("Label1"));
    place(label1_, 1575, 2100, 1215, 255);
    auto* label6 = new QLabel(q(bar::kAutomenuOff), client);
    label6->setObjectName(QStringLiteral("Label6"));
    place(label6, 5000, 2940, 1215, 255);
    keepOutOfSight(label1_);
    keepOutOfSight(label6);
    placement_.automenu = {tog, label5, label6, nullptr};

    // Tab goes through the buttons as they stand, row by row from the top, left to right.
    QList<QWidget*> stops;
    for (QWidget* w : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if ((w->focusPolicy() & Qt::TabFocus) && !outOfSight(w)) stops.append(w);
    std::stable_sort(stops.begin(), stops.end(), [](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    for (qsizetype i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);

    for (int i = 0; i < timed::kSaveTimers; ++i) {
        auto* t = new QTimer(this);
        t->setObjectName(arrayName("Savetimer", i));
        t->setInterval(timed::kSaveTickMs);
        timed_.saveTimers[i] = t;
    }
    timed_.clock = new QTimer(this);
    timed_.clock->setObjectName(QStringLiteral("Clk"));
    timed_.clock->setInterval(timed::kClockIntervalMs);
}

void ButtonBar::buildMenu() {
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setAccessibleName(QStringLiteral("Menu"));
    auto* narrow = new NarrowMenuBar(QApplication::style()->name());
    narrow->setParent(menuBar);
    menuBar->setStyle(narrow);
    menuBar->setFont(fonts::font("MS Sans Serif", 7.5));
    setMenuBar(menuBar);
    placement_.automenu.menuBar = menuBar;
    auto* options = menuBar->addMenu(QString());
    options->setObjectName(QStringLiteral("Options"));
    options->menuAction()->setObjectName(QStringLiteral("Options"));
    options->setAccessibleName(QStringLiteral("Options"));
    // Its caption is the clock: a screen reader also hears what the entry is.
    options->menuAction()->setStatusTip(QStringLiteral(
        "The bar's menu: File Finder, Make Directory, AutoSave, Smart Quotes, signs and "
        "letters, Time/Date Stamps, Runners, Options and Exit"));
    timed_.options = options;

    MenuBuilder o{options};
    fileUtils_.fileFinder = o.add("Filesearch", "&File Finder");
    fileUtils_.makeDirectory = o.add("mkdirectory", "Ma&ke Directory");
    commands_.clearClipboard = o.add("ClrClp", "&Clear Clipboard");
    o.separator("mhyp");
    {
        timed_.autoSave = o.sub("asvn", timed::kAutoSaveTitles[timed::kDefaultInterval]);
        MenuBuilder s{timed_.autoSave};
        for (int i = 0; i <= timed::kOffItem; ++i)
            timed_.intervals[i] =
                s.add(arrayName("SvTime", i), timed::kIntervalCaptions[i],
                      i == timed::kDefaultInterval ? Mark::On : Mark::Off,
                      i == timed::kOffItem ? QKeySequence(Qt::Key_F3) : QKeySequence());
    }
    o.separator("yhy");
    textMenus_.smartQuotes = o.sub("SmartQmen", "Smart &Quotes");
    textMenus_.marks = o.sub("mark", "&Marks/Signs (\xA9)");
    textMenus_.numeric = o.sub("num", "&Numeric");
    textMenus_.alpha = o.sub("Alp", "&Alpha");
    o.separator("rhyp");
    textMenus_.stamps = o.sub("Stamps", "Time/Date &Stamps");
    o.separator("xz");
    {
        MenuBuilder r{o.sub("Runners", "&Runners")};
        launchers::Controls& l = launchers_;
        l.write = r.add("Writeapp", "&Write");
        l.notepad = r.add("Notepad", "&Notepad");
        l.cardfile = r.add("Cardfile", "Cardf&ile");
        r.separator(arrayName("chyp", 0));
        l.characterMap = r.add("Charmap", "&Character Map");
        l.packager = r.add("Objectpackager", "&Object Packager");
        r.separator("wowhyp");
        l.calculator = r.add("Calcul", "C&alculator");
        l.recorder = r.add("Recorder", "&Recorder");
        l.clipboard = r.add("Clipb", "Clip&board");
        r.separator("dhyp");
        l.fileManager = r.add("winfiler", "&File Manager");
        l.programManager = r.add("Progman", "&Program Manager");
        l.run = r.add("Runline", "R&un...", Mark::None, QKeySequence(Qt::CTRL | Qt::Key_R));
        r.separator("eighyp");
        l.dosSession = r.add("Dossession", "&DOS Session");
    }
    o.separator("xc");
    {
        MenuBuilder z{o.sub("Sizewrite", "&Options")};
        commands::Controls& c = commands_;
        // The editor starts maximized, the bar floating, the clock on, the page upright.
        c.maximize = z.add("Maximize", commands::kMaximized.maximize, Mark::On);
        c.minimize = z.add("Minimize", commands::kMaximized.minimize, Mark::Off);
        c.restore = z.add("Restorewrite", commands::kMaximized.restore, Mark::Off);
        c.minimizeBoth = z.add("Minboth", "Minimi&ze Write and KS/W");
        z.separator("fourhyph");
        placement_.floating =
            z.add("Float", bar::kFloating.floating, Mark::On, QKeySequence(Qt::CTRL | Qt::Key_F));
        // Until the first Float or Sink, Sink's access key is its k.
        placement_.sink = z.add("Sink", "Sin&k Bar", Mark::Off, QKeySequence(Qt::CTRL | Qt::Key_S));
        z.separator("hy");
        // Op puts the bar back home, at the top right of the screen where it stands after the
        // load, wherever it was dragged since.
        placement_.home =
            z.add("Op", "To &Original Position", Mark::None, QKeySequence(Qt::Key_F12));
        z.separator(arrayName("twohyphen", 2));
        timed_.clockOn = z.add(arrayName("Clktog", 0), timed::kClockShown.on, Mark::On,
                               QKeySequence(Qt::CTRL | Qt::Key_C));
        timed_.clockOff = z.add(arrayName("Clktogf", 1), timed::kClockShown.off, Mark::Off,
                                QKeySequence(Qt::CTRL | Qt::Key_O));
        z.separator(arrayName("vhyp", 1));
        c.portrait = z.add("Port", "&Portrait", Mark::On);
        c.landscape = z.add("Land", "&Landscape", Mark::Off);
        z.separator("edhyp");
        {
            // The word processor the bar drives; the choice is kept for the next start.
            MenuBuilder e{z.sub("Editors", "E&ditor")};
            const auto all = editor_link::profiles();
            for (std::size_t i = 0; i < all.size(); ++i) {
                const editor_link::EditorProfile& p = all[i];
                QAction* a = e.add(arrayName("Editor", static_cast<int>(i)), p.menuCaption,
                                   &p == &editor_link::defaultProfile() ? Mark::On : Mark::Off);
                connect(a, &QAction::triggered, this, [this, &p] {
                    startOnX11(p);
                    rememberEditor(p);
                    useEditor(p);
                    editor_->handOn();
                });
                wiring_.add(a);
                editorItems_.push_back(a);
            }
        }
    }
    o.separator("Aa");
    commands_.exitBoth = o.add("Exitboth", "E&xit Write && KS/W");
    commands_.exitWindows = o.add("Exwin", "Exit &Windows");
    o.separator("Anotherhyp");
    commands_.about = o.add("Aboutdialog", "About &KS/W v. " KS_VERSION);
}

void ButtonBar::useEditor(const editor_link::EditorProfile& profile) {
    editor_->setProfile(profile);
    label1_->setText(QString::fromLatin1(profile.windowClass));
    const auto all = editor_link::profiles();
    for (std::size_t i = 0; i < editorItems_.size() && i < all.size(); ++i)
        editorItems_[i]->setChecked(&all[i] == &profile);
    showLackingCommands();
}

void ButtonBar::showLackingCommands() {
    const editor_link::EditorProfile& profile = editor_->profile();
    const QString lacking = q(editor_link::lackingText(profile).c_str());
    // Only the controls of commands that some editor lacks are touched: whatever else is
    // disabled stays as its subsystem set it.
    auto lackedSomewhere = [](const QString& name) {
        const std::string n = name.toStdString();
        for (const auto& p : editor_link::profiles())
            if (editor_link::lacks(p, n)) return true;
        return false;
    };
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (!lackedSomewhere(b->objectName())) continue;
        const bool lacks = editor_link::lacks(profile, b->objectName().toStdString());
        const QString tip = lacks ? lacking : b->property(kHelp).toString();
        b->setEnabled(!lacks);
        b->setToolTip(tip);
        b->setAccessibleDescription(tip);
    }
    // New and Open start the chosen editor when it is not running.
    for (const char* name : {"NewFile", "OpenFile"}) {
        auto* b = findChild<QPushButton*>(QLatin1String(name));
        if (!b) continue;
        QString tip = b->property(kHelp).toString();
        tip.replace(QLatin1String("starts Write"),
                    QLatin1String("starts ") + QLatin1String(profile.title));
        b->setToolTip(tip);
        b->setAccessibleDescription(tip);
    }
    for (QAction* a : findChildren<QAction*>()) {
        if (a->menu() || !lackedSomewhere(a->objectName())) continue;
        const bool lacks = editor_link::lacks(profile, a->objectName().toStdString());
        a->setEnabled(!lacks);
        a->setToolTip(lacks ? lacking : QString());  // none: the caption, as before
        if (auto* m = qobject_cast<QMenu*>(a->parent()))
            m->setToolTipsVisible(lacks || m->toolTipsVisible());
    }
}

// Searches all descendants and gives null for an unknown name. load() uses such results directly,
// so a name changed in buildMenu() must change there too.
QAction* ButtonBar::item(const QString& name) const { return findChild<QAction*>(name); }

QMenu* ButtonBar::menu(const QString& name) const { return findChild<QMenu*>(name); }

bool ButtonBar::load(const std::string& commandLine) {
    if (!loadForFirstFrame(commandLine)) return false;
    finishLoad();
    return true;
}

bool ButtonBar::loadForFirstFrame(const std::string& commandLine) {
    const int module = os_.kernel.GetModuleHandle("kswrite.exe");
    editorCommand_ = std::string(editor_->profile().program) + " " + commandLine;
    if (os_.kernel.GetModuleUsage(module) > 1) {
        editor_->launch(editorCommand_, platform::SW_SHOWMAXIMIZED);
        return false;
    }
    fitToScreen();
    // Home is reckoned with the bar's width, which it takes from its layout only at the first
    // show otherwise.
    layout()->activate();
    bar::moveHome(*this, os_.screen.WidthTwips());
    timed::start(timed_, *clockText_);
    text1_->setFocus();
    loaded_ = true;
    return true;
}

void ButtonBar::finishLoad() {
    os_.user.setWindowPos(static_cast<platform::Hwnd>(winId()), platform::HWND_TOPMOST, 0, 0, 0, 0,
                          platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    os_.user.ShowOnEveryDesktop(static_cast<platform::Hwnd>(winId()));
    // A helper the user may install under this name, started beside the editor at every
    // start; when it is absent the launch fails quietly, as a bar without it is complete.
    editor_->launch("dovivare.exe", platform::SW_SHOWNORMAL);
    editor_->launch(editorCommand_, platform::SW_SHOWMAXIMIZED);
    editor_->handOn();
}

void ButtonBar::fitToScreen() {
    auto* client = findChild<QWidget*>(QStringLiteral("client"));
    if (client == nullptr || client->parentWidget() != this) return;
    // The window manager's title bar and frame come on top of the menu bar and the client.
    const int frame = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) +
                      2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int room = units::px(os_.screen.HeightTwips()) - frame - menuBar()->sizeHint().height();
    if (client->height() <= room) return;
    // Too short a screen for the whole bar: the buttons scroll, so every one stays in reach
    // (Tab brings the focused one into view).
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("clientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(takeCentralWidget());
    scroll->setFixedSize(client->width() + scroll->verticalScrollBar()->sizeHint().width(),
                         std::max(room, units::px(kClientHeight) / 8));
    setCentralWidget(scroll);
}

void ButtonBar::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!loaded_ || homeSettled_) return;
    homeSettled_ = true;
    // The load placed the bar by its client width; home is reckoned with the outer width.
    dialogs::whenFramed(
        *this, [this] { return bar::homeInPixels(*this, os_.screen.WidthTwips()); },
        [this] { return os_.user.Framed(static_cast<platform::Hwnd>(winId())); });
}

}  // namespace ks::app
