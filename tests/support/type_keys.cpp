// SPDX-License-Identifier: GPL-3.0-or-later
// ks_type_keys SCRIPT [TEXT SCRIPT]...: types into the window that has the focus, through the
// bar's own XTest sender, alternately a keystroke script and literal text (UTF-8, any
// characters), as the File Finder types its load scripts. The end-to-end tests use it. All of
// it goes in one Send, so the keys it has to bind are bound before the first key is typed.
#include <QList>
#include <QString>
#include <cstdio>
#include <string>

#include "editor_link/keystroke_script.h"
#include "platform/x11/x11_platform.h"

int main(int argc, char** argv) {
    std::string error;
    auto x = ks::platform::x11::X11::open(&error);
    if (!x) {
        std::fprintf(stderr, "ks_type_keys: %s\n", error.c_str());
        return 1;
    }
    ks::platform::KeyEvents all;
    for (int i = 1; i < argc; ++i) {
        ks::platform::KeyEvents events;
        if (i % 2 == 1) {
            const auto parsed = ks::editor_link::parseScript(argv[i]);
            if (!parsed.ok()) {
                std::fprintf(stderr, "ks_type_keys: %s\n",
                             ks::editor_link::describe(parsed, argv[i]).c_str());
                return 2;
            }
            events = parsed.events;
        } else {
            const QList<uint> ucs = QString::fromUtf8(argv[i]).toUcs4();
            events = ks::editor_link::literalEvents(std::u32string(ucs.begin(), ucs.end()));
        }
        all.insert(all.end(), events.begin(), events.end());
    }
    if (!all.empty()) x->keys().Send(all);
    return 0;
}
