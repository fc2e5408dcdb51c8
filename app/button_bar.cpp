// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/button_bar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "bar/placement.h"
#include "commands/commands.h"
#include "dialogs/placement.h"
#include "editor_link/command_table.h"
#include "file_utils/file_utils.h"
#include "kswrite_version.h"
#include "launchers/launchers.h"
#include "platform/cp1252.h"
#include "platform/fonts.h"
#include "platform/units.h"
#include "text_insertion/text_insertion.h"
#include "timed/timed.h"

namespace ks::app {

namespace {

constexpr int kClientWidth = 810;
constexpr int kClientHeight = 6375;

QString q(const char* cp1252) { return cp1252::toQString(cp1252); }

// Text1 only holds the focus out of sight; it must not take the bar's menu shortcuts
// (Ctrl+C, Ctrl+O ...) for itself.
class FocusSink : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) return false;
        return QLineEdit::event(e);
    }
};

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(units::rect(left, top, width, height));
}

QFont standardButtonFont() { return fonts::font("MS Sans Serif", 8.25); }

// What each button does, for its tooltip and accessible description: the captions are too
// short to tell a newcomer.
struct ButtonHelp {
    const char* name;
    const char* text;
};
constexpr ButtonHelp kButtonHelp[] = {
    {"NewFile", "New document (File, New); starts Write when it is not running"},
    {"OpenFile", "Open a document (File, Open); starts Write when it is not running"},
    {"Command1(42)", "Open a document of any type: the Open dialog listing all files"},
    {"Command1(34)", "Open a text file: the Open dialog listing text files (*.TXT)"},
    {"Command1(35)", "Open a Word for DOS document: the Open dialog listing *.DOC files"},
    {"Command1(2)", "Save the document"},
    {"Command1(3)", "Save the document under another name (File, Save As)"},
    {"Command1(36)", "Save as a text file (*.TXT): the Save As dialog"},
    {"Command1(37)", "Save as a Word for DOS document (*.DOC): the Save As dialog"},
    {"Command1(38)", "Save the document on drive A:"},
    {"Command1(39)", "Save the document on drive B:"},
    {"Command1(4)", "Print the document"},
    {"Command1(5)", "Page margins (Document, Page Layout)"},
    {"Command1(6)", "Cut the selection to the clipboard"},
    {"Command1(7)", "Copy the selection to the clipboard"},
    {"Command1(8)", "Paste from the clipboard"},
    {"Command1(9)", "Undo the last change"},
    {"Command1(40)", "Select the whole document"},
    {"Command1(41)", "Copy the whole document to the clipboard"},
    {"Command1(10)", "Find text (Find, Find)"},
    {"Command1(11)", "Find the next one (Find, Repeat Last Find)"},
    {"Command1(13)", "Find and replace text (Find, Replace)"},
    {"Command1(14)", "Go to a page (Find, Go To Page)"},
    {"Command1(15)", "Choose the font (Character, Fonts)"},
    {"Command1(16)", "Bold"},
    {"Command1(17)", "Italic"},
    {"Command1(18)", "Underline"},
    {"Command1(19)", "Normal characters: no bold, italic or underline (Character, Regular)"},
    {"Command1(20)", "Larger type (Character, Enlarge Font)"},
    {"Command1(21)", "Smaller type (Character, Reduce Font)"},
    {"Command1(22)", "Align the paragraph left"},
    {"Command1(23)", "Centre the paragraph"},
    {"Command1(24)", "Align the paragraph right"},
    {"Command1(25)", "Justify the paragraph"},
    {"Command1(26)", "Normal paragraph format (Paragraph, Normal)"},
    {"Command1(27)", "Paragraph indents (Paragraph, Indents)"},
    {"Command1(28)", "Tab stops (Document, Tabs)"},
    {"Command1(29)", "Single line spacing"},
    {"Command1(30)", "One and a half line spacing"},
    {"Command1(31)", "Double line spacing"},
    {"Command1(32)", "Insert a page break"},
    {"Command1(33)", "Show or hide the ruler (Document, Ruler)"},
    {"Xboth", "Exit Write and the bar"},
    {"Command2", "Exit the bar; Write stays"},
    {"Tog", "Automatic menu on or off: while on, pointing at the title opens the menu"},
};

const char* helpOf(const QString& name) {
    for (const ButtonHelp& h : kButtonHelp)
        if (name == QLatin1String(h.name)) return h.text;
    return nullptr;
}

QPushButton* button(QWidget* parent, const QString& name, const char* caption, int l, int t, int w,
                    int h) {
    auto* b = new QPushButton(q(caption), parent);
    b->setObjectName(name);
    b->setAccessibleName(q(caption).trimmed());
    if (const char* help = helpOf(name)) {
        b->setToolTip(QString::fromLatin1(help));
        b->setAccessibleDescription(QString::fromLatin1(help));
    }
    b->setFont(standardButtonFont());
    b->setAutoDefault(false);
    place(b, l, t, w, h);
    return b;
}

// The items whose check mark shows a state; the handlers set the marks themselves.
bool carriesMark(const QString& name) {
    static const QStringList marked{"Maximize",  "Minimize",   "Restorewrite", "Float", "Sink",
                                    "Clktog(0)", "Clktogf(1)", "Port",         "Land"};
    return name.startsWith(QLatin1String("SvTime(")) || marked.contains(name);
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
};

struct MenuBuilder {
    QMenu* menu;

    QAction* add(const QString& name, const char* caption, bool checked = false,
                 const QKeySequence& shortcut = {}) {
        auto* a = menu->addAction(q(caption));
        a->setObjectName(name);
        a->setCheckable(carriesMark(name));
        a->setChecked(checked);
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

QString arrayName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

ButtonBar::ButtonBar(platform::Platform& os, std::shared_ptr<timed::ClockText> clockText)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      os_(os),
      clockText_(std::move(clockText)) {
    setObjectName(QStringLiteral("ButtonBar"));
    // The bar is rarely the active window: the editor beside it has the keyboard.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(QString());
    buildControls();
    buildMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // the client area and the menu bar
    editor_ = std::make_unique<editor_link::EditorLink>(
        os_, [this] { return cp1252::fromQString(label1_->text()); });

    // Each subsystem wires its own part and says what it wired.
    wiring_.add(text_insertion::install(*this, *editor_));
    wiring_.add(timed::install(*this, *editor_, clockText_));
    wiring_.add(bar::install(*this, *editor_));
    wiring_.add(commands::install(*this, *editor_));
    wiring_.add(launchers::install(*this, *editor_));
    wiring_.add(file_utils::install(*this, *editor_));
}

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
    auto* text1 = new FocusSink(QStringLiteral("Text1"), client);
    text1->setObjectName(QStringLiteral("Text1"));
    place(text1, 1080, 2940, 1215, 285);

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
        QPushButton* b = button(client, name, c.caption, c.left, c.top, c.width, c.height);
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

    button(client, QStringLiteral("Xboth"), "XBoth", 0, 6150, 495, 255);
    button(client, QStringLiteral("Command2"), "Xpb", 450, 6150, 375, 255);

    // Tog sits over the right end of the title label and starts above the client area.
    QPushButton* tog = button(client, QStringLiteral("Tog"), " - ", 660, -30, 165, 195);
    tog->setPalette(grey);
    tog->setFont(fonts::font("MS Sans Serif", 8.25, true));

    label1_ = new QLabel(QStringLiteral("MSWRITE_MENU"), client);
    label1_->setObjectName(QStringLiteral("Label1"));
    place(label1_, 1575, 2100, 1215, 255);
    auto* label6 = new QLabel(QStringLiteral("Automenu off"), client);
    label6->setObjectName(QStringLiteral("Label6"));
    place(label6, 5000, 2940, 1215, 255);

    for (int i = 0; i < 4; ++i) {
        auto* t = new QTimer(this);
        t->setObjectName(arrayName("Savetimer", i));
        t->setInterval(60000);
    }
    auto* clk = new QTimer(this);
    clk->setObjectName(QStringLiteral("Clk"));
    clk->setInterval(20000);
}

void ButtonBar::buildMenu() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    auto* narrow = new NarrowMenuBar(QApplication::style()->name());
    narrow->setParent(bar);
    bar->setStyle(narrow);
    bar->setFont(fonts::font("MS Sans Serif", 7.5));
    setMenuBar(bar);
    auto* options = bar->addMenu(QString());
    options->setObjectName(QStringLiteral("Options"));
    options->menuAction()->setObjectName(QStringLiteral("Options"));

    MenuBuilder o{options};
    o.add("Filesearch", "&File Finder");
    o.add("mkdirectory", "Ma&ke Directory");
    o.add("ClrClp", "&Clear Clipboard");
    o.separator("mhyp");
    {
        MenuBuilder s{o.sub("asvn", "AutoSa&ve 5 Minutes")};
        s.add(arrayName("SvTime", 0), "&3");
        s.add(arrayName("SvTime", 1), "&5", true);
        s.add(arrayName("SvTime", 2), "&8");
        s.add(arrayName("SvTime", 3), "&12");
        s.add(arrayName("SvTime", 4), "&Off", false, QKeySequence(Qt::Key_F3));
    }
    o.separator("yhy");
    o.sub("SmartQmen", "Smart &Quotes");
    o.sub("mark", "&Marks/Signs (\xA9)");
    o.sub("num", "&Numeric");
    o.sub("Alp", "&Alpha");
    o.separator("rhyp");
    o.sub("Stamps", "Time/Date &Stamps");
    o.separator("xz");
    {
        MenuBuilder r{o.sub("Runners", "&Runners")};
        r.add("Writeapp", "&Write");
        r.add("Notepad", "&Notepad");
        r.add("Cardfile", "Cardf&ile");
        r.separator(arrayName("chyp", 0));
        r.add("Charmap", "&Character Map");
        r.add("Objectpackager", "&Object Packager");
        r.separator("wowhyp");
        r.add("Calcul", "C&alculator");
        r.add("Recorder", "&Recorder");
        r.add("Clipb", "Clip&board");
        r.separator("dhyp");
        r.add("winfiler", "&File Manager");
        r.add("Progman", "&Program Manager");
        r.add("Runline", "R&un...", false, QKeySequence(Qt::CTRL | Qt::Key_R));
        r.separator("eighyp");
        r.add("Dossession", "&DOS Session");
    }
    o.separator("xc");
    {
        MenuBuilder z{o.sub("Sizewrite", "&Options")};
        z.add("Maximize", "Write Is Ma&ximized", true);
        z.add("Minimize", "Ico&nize Write");
        z.add("Restorewrite", "&Restore Write (Window)");
        z.add("Minboth", "Minimi&ze Write and KS/W");
        z.separator("fourhyph");
        z.add("Float", "&Floating Bar", true, QKeySequence(Qt::CTRL | Qt::Key_F));
        z.add("Sink", "Sin&k Bar", false, QKeySequence(Qt::CTRL | Qt::Key_S));
        z.separator("hy");
        z.add("Op", "To &Original Position", false, QKeySequence(Qt::Key_F12));
        z.separator(arrayName("twohyphen", 2));
        z.add(arrayName("Clktog", 0), "&Clock Is On", true, QKeySequence(Qt::CTRL | Qt::Key_C));
        z.add(arrayName("Clktogf", 1), "&Turn Clock Off", false,
              QKeySequence(Qt::CTRL | Qt::Key_O));
        z.separator(arrayName("vhyp", 1));
        z.add("Port", "&Portrait", true);
        z.add("Land", "&Landscape");
    }
    o.separator("Aa");
    o.add("Exitboth", "E&xit Write && KS/W");
    o.add("Exwin", "Exit &Windows");
    o.separator("Anotherhyp");
    o.add("Aboutdialog", "About &KS/W v. " KS_VERSION);
}

QAction* ButtonBar::item(const QString& name) const { return findChild<QAction*>(name); }

QMenu* ButtonBar::menu(const QString& name) const { return findChild<QMenu*>(name); }

bool ButtonBar::load(const std::string& commandLine) {
    const int module = os_.kernel.GetModuleHandle("kswrite.exe");
    const std::string editorCommand = std::string(editor_link::kEditorProgram) + " " + commandLine;
    if (os_.kernel.GetModuleUsage(module) > 1) {
        editor_->launch(editorCommand, platform::SW_SHOWMAXIMIZED);
        return false;
    }
    bar::moveHome(*this, os_.screen.WidthTwips());
    os_.user.setWindowPos(static_cast<platform::Hwnd>(winId()), platform::HWND_TOPMOST, 0, 0, 0, 0,
                          platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    os_.user.ShowOnEveryDesktop(static_cast<platform::Hwnd>(winId()));
    editor_->launch("dovivare.exe", platform::SW_SHOWNORMAL);
    editor_->launch(editorCommand, platform::SW_SHOWMAXIMIZED);
    if (item(arrayName("SvTime", 1))->isChecked())
        findChild<QTimer*>(arrayName("Savetimer", 1))->start();
    menu(QStringLiteral("Options"))->setTitle(cp1252::toQString(clockText_->build()));
    editor_->handOn();
    findChild<QTimer*>(QStringLiteral("Clk"))->start();
    findChild<QWidget*>(QStringLiteral("Text1"))->setFocus();
    loaded_ = true;
    return true;
}

void ButtonBar::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!loaded_ || homeSettled_) return;
    homeSettled_ = true;
    // The load placed the bar by its client width; home is reckoned with the outer width.
    dialogs::whenFramed(*this,
                        [this] { return bar::homeInPixels(*this, os_.screen.WidthTwips()); });
}

}  // namespace ks::app
