// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace ks::app {

namespace {

// Supplies Qt's accessibility with interfaces through a factory, which Qt calls when it needs one
// for an object. For a menu action with a status tip it makes an item that reads its text and
// state from the live action; for the bar's client widget, a filtered and sorted list of its child
// controls. Null for anything else leaves the object to Qt. The filter rests on a dynamic property
// that is read at each listing, so a mark takes effect there without any rebuild.
constexpr const char* kOutOfSight = "ksOutOfSight";

// The bar's client area: its controls less those out of sight.
class ClientAccessible : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> list = shown();
        if (index < 0 || index >= list.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr || !child->object() || !child->object()->isWidgetType()) return -1;
        // A widget that shown() leaves out gives -1 here too, so index and child agree.
        return static_cast<int>(shown().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    // In the order they stand, row by row from the top, as Tab takes them.
    QList<QWidget*> shown() const {
        // Built anew at each call: an index holds only until a control is shown, hidden, moved or
        // marked.
        QList<QWidget*> list;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // isHidden rather than !isVisible: controls still count while the bar itself is not
            // yet on screen.
            if (w && !w->isWindow() && !w->isHidden() && !outOfSight(w)) list.append(w);
        }
        // Rows go by exact y: a control at x 50, y 10 comes before one at x 0, y 11. Equal
        // positions keep the order of children().
        std::stable_sort(list.begin(), list.end(), [](const QWidget* a, const QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return list;
    }
};

QString withoutAccessKeys(QString text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps what follows, whatever it is: "E&xit Write && KS/W" becomes
        // "Exit Write & KS/W". A lone & at the very end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// A menu item with a description (its status tip: what it types). Qt's own menu items have
// a name and no description; this one is the same item with it.
class DescribedMenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DescribedMenuItem(QWidget* owner, QAction* action) : owner_(owner), action_(action) {}

    // child, text, state and doAction use the pointers unchecked, so this must hold before they
    // are called.
    bool isValid() const override { return !owner_.isNull() && !action_.isNull(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(owner_);
    }
    // A submenu is its one child, as with Qt's items.
    QAccessibleInterface* child(int index) const override {
        if (index != 0 || !action_->menu()) return nullptr;
        return QAccessible::queryAccessibleInterface(action_->menu());
    }
    int childCount() const override { return action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name: return withoutAccessKeys(action_->text());
            case QAccessible::Description: return action_->statusTip();
            case QAccessible::Accelerator: return action_->shortcut().toString();
            default: return {};
        }
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    QRect rect() const override {
        QRect at;
        if (auto* menu = qobject_cast<QMenu*>(owner_)) at = menu->actionGeometry(action_);
        if (auto* bar = qobject_cast<QMenuBar*>(owner_)) at = bar->actionGeometry(action_);
        // actionGeometry is relative to the menu or bar, while rect() must answer in screen
        // coordinates.
        return at.isNull() ? at : QRect(owner_->mapToGlobal(at.topLeft()), at.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!owner_->isVisible() || !action_->isVisible()) s.invisible = true;
        const auto* menu = qobject_cast<QMenu*>(owner_);
        const auto* bar = qobject_cast<QMenuBar*>(owner_);
        // An action never has the keyboard itself; the highlighted entry stands for the focus.
        if ((menu && menu->activeAction() == action_) || (bar && bar->activeAction() == action_))
            s.focused = true;
        if (!action_->isEnabled()) s.disabled = true;
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        s.hasPopup = action_->menu() != nullptr;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast must come before the pointer turns into void*, because the second base lies at
        // another address than this.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override {
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!action_->isEnabled()) return;
        // The name must suit the item, as actionNames offers it: a press on a submenu, or
        // show-menu on a plain item, does nothing.
        if (name == pressAction() && !action_->menu()) {
            action_->trigger();
        } else if (name == showMenuAction() && action_->menu()) {
            if (auto* menu = qobject_cast<QMenu*>(owner_)) menu->setActiveAction(action_);
            if (auto* bar = qobject_cast<QMenuBar*>(owner_)) bar->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }

private:
    // Menu and action can be destroyed separately; a QPointer then turns null instead of dangling.
    QPointer<QWidget> owner_;
    QPointer<QAction> action_;
};

QAccessibleInterface* barAccessible(const QString& /*key*/, QObject* object) {
    if (object == nullptr) return nullptr;
    if (auto* action = qobject_cast<QAction*>(object)) {
        if (action->statusTip().isEmpty()) return nullptr;
        // An action that sits in several menus is reported under the first one found.
        for (QObject* o : action->associatedObjects())
            if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o))
                return new DescribedMenuItem(static_cast<QWidget*>(o), action);
        return nullptr;
    }
    // Both object names must match what the bar sets; if either is renamed, Qt's plain interface
    // returns and lists the marked controls again.
    if (object->isWidgetType() && object->objectName() == QLatin1String("client") &&
        static_cast<QWidget*>(object)->window()->objectName() == QLatin1String("ButtonBar"))
        return new ClientAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void installAccessibility() {
    // The static's initialiser runs at the first call only, so building a second bar adds no
    // second factory.
    static const bool kInstalled = [] {
        QAccessible::installFactory(barAccessible);
        return true;
    }();
    (void)kInstalled;
}

// ButtonBar reads the mark once when it sets the tab order, so a control must be marked before
// that.
void keepOutOfSight(QWidget* w) { w->setProperty(kOutOfSight, true); }

// A widget never marked has no such property; the invalid QVariant converts to false.
bool outOfSight(const QWidget* w) { return w->property(kOutOfSight).toBool(); }

}  // namespace ks::app
