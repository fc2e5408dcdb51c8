// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a subsystem's install() connected: every menu item, button, timer and label to which it
// gave a handler. The bar form gathers them from all subsystems, so that an item of the menu
// tree (or a control) that nobody serves can be found, instead of staying dead in silence when
// a name is misspelt.

#include <algorithm>
#include <vector>

class QObject;

namespace ks::form {

class Wiring {
public:
    // Records o (nothing for a null pointer: the item was not found, so nothing was wired).
    void add(const QObject* o) {
        if (o) wired_.push_back(o);
    }
    void add(const Wiring& other) {
        wired_.insert(wired_.end(), other.wired_.begin(), other.wired_.end());
    }
    bool has(const QObject* o) const {
        return std::find(wired_.begin(), wired_.end(), o) != wired_.end();
    }
    const std::vector<const QObject*>& all() const { return wired_; }

private:
    std::vector<const QObject*> wired_;
};

}  // namespace ks::form
