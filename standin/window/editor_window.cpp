// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/window/editor_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/x11/x11_window_class.h"
#include "standin/window/ruler.h"

namespace ks::standin {

namespace {

// The bar finds the editor by its window class, so no other window of the editor (dialogs,
// message boxes, menus) may carry it: each gets a class of its own just before it maps.
class WindowClasses : public QObject {
public:
    WindowClasses(QWidget* main, QObject* parent) : QObject(parent), main_(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && w != main_ && w->windowHandle())
            platform::x11::setWindowClass(*w->windowHandle(), QStringLiteral("mswrite_dialog"),
                                          QStringLiteral("MSWRITE_DIALOG"));
        return false;
    }

private:
    QWidget* main_;
};

}  // namespace

EditorWindow::EditorWindow(DriveMap drives, QWidget* parent)
    : QMainWindow(parent), paths_(drives, QDir::currentPath()) {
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

    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ruler_ = new Ruler(page);
    ruler_->hide();
    text_ = new TextArea(page);
    text_->setObjectName(QStringLiteral("text"));
    text_->setAcceptRichText(false);
    text_->setDocument(&doc_.text());
    column->addWidget(ruler_);
    column->addWidget(text_);
    setCentralWidget(page);
    connect(text_, &QTextEdit::cursorPositionChanged, this, &EditorWindow::updateRuler);
    connect(text_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &EditorWindow::updateRuler);
    statusBar()->setObjectName(QStringLiteral("status"));

    buildMenus();
    setPageLayout(doc_.layout);
    updateTitle();
    resize(640, 480);

    keys_ = std::make_unique<KeyRouter>(*this, *bar_);
    qApp->installEventFilter(new WindowClasses(this, this));
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        const bool active = s == Qt::ApplicationActive;
        if (active == active_) return;
        active_ = active;
        if (!active) bar_->arm(nullptr);
        report(active ? QStringLiteral("focus-in") : QStringLiteral("focus-out"));
    });
}

EditorWindow::~EditorWindow() {
    keys_.reset();
    text_->setDocument(nullptr);  // the document goes before the view that shows it
}

// ---- documents

void EditorWindow::report(const QString& what, const QString& detail) {
    emit reported(what, detail);
}

void EditorWindow::status(const QString& text) { statusBar()->showMessage(text); }

void EditorWindow::updateTitle() {
    setWindowTitle(QStringLiteral("Write - ") + (doc_.file.isEmpty()
                                                     ? QStringLiteral("(Untitled)")
                                                     : QFileInfo(doc_.file).fileName()));
}
}  // namespace ks::standin
