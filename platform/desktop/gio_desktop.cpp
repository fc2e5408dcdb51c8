// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/gio_desktop.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace ks::platform::desktop {

namespace {

// Lets unique_ptr own a GObject reference: letting go of the pointer drops one reference, and a
// null pointer never gets here.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GAppInfo, Unref>;
using LaunchContext = std::unique_ptr<GAppLaunchContext, Unref>;

// Compares whole elements of the semicolon-separated list, so a category that is only part of a
// longer name does not match.
bool inCategory(GDesktopAppInfo* info, std::string_view category) {
    const char* list = g_desktop_app_info_get_categories(info);
    std::string_view rest = list != nullptr ? list : "";
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        // Without a further semicolon, end is npos and substr takes all that is left, so a last
        // element with no terminator is still compared.
        if (rest.substr(0, end) == category) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// The listed entries of a category; of several, the first by id, so the choice does not
// depend on the order the directories were read in.
AppInfo inCategory(const char* category) {
    GList* all = g_app_info_get_all();
    AppInfo best;
    std::string bestId;
    for (GList* l = all; l != nullptr; l = l->next) {
        auto* info = static_cast<GAppInfo*>(l->data);
        // Entries that ask not to be shown in menus are passed over, as are those not backed by a
        // desktop file.
        if (!G_IS_DESKTOP_APP_INFO(info) || !g_app_info_should_show(info)) continue;
        if (!inCategory(G_DESKTOP_APP_INFO(info), category)) continue;
        const char* id = g_app_info_get_id(info);
        std::string thisId = id != nullptr ? id : "";
        if (!best || thisId < bestId) {
            // The list holds its own reference to each entry and gives it up below, so the kept
            // one needs a reference of its own to outlive the list.
            best.reset(G_APP_INFO(g_object_ref(info)));
            bestId = std::move(thisId);
        }
    }
    g_list_free_full(all, g_object_unref);
    return best;
}

// Tries the three ways in a fixed order, each only when those before it gave nothing: a type
// without a default application falls through to the entries, then to the category. An empty
// result means nothing is installed.
AppInfo find(const DesktopProgram& program) {
    if (program.defaultFor != nullptr) {
        if (GAppInfo* info = g_app_info_get_default_for_type(program.defaultFor, FALSE))
            return AppInfo(info);
    }
    for (const char* id : program.entries) {
        if (GDesktopAppInfo* info = g_desktop_app_info_new(id)) return AppInfo(G_APP_INFO(info));
    }
    if (program.category != nullptr) return inCategory(program.category);
    return {};
}

// Started programs stand on their own, as those of the launch operation do.
void ownSession(gpointer /*data*/) { setsid(); }

// Runs during the launch call, once for each process started; data is the pids vector local to
// StartProgramFor.
void started(GDesktopAppInfo* /*info*/, GPid pid, gpointer data) {
    static_cast<std::vector<int>*>(data)->push_back(pid);
}

// Only the absolute entries of PATH: a program is never looked up relative to the bar's
// current directory.
std::string absolutePath() {
    // For example, "/usr/bin::bin:/bin" becomes "/usr/bin:/bin": the empty and the relative entry
    // both drop out, and the order of the rest is kept.
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    std::string out;
    while (!rest.empty()) {
        const std::size_t end = rest.find(':');
        const std::string_view entry = rest.substr(0, end);
        if (!entry.empty() && entry.front() == '/') {
            if (!out.empty()) out += ':';
            out += entry;
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return out;
}

LaunchContext childContext() {
    LaunchContext context(g_app_launch_context_new());
    // Changes the environment of the launched program only; this process keeps its own PATH.
    g_app_launch_context_setenv(context.get(), "PATH", absolutePath().c_str());
    // An address under /dev/null is this process's marker for "no session bus"; the
    // children get the environment without it.
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        bus != nullptr && std::string_view(bus).starts_with("unix:path=/dev/null/"))
        g_app_launch_context_unsetenv(context.get(), "DBUS_SESSION_BUS_ADDRESS");
    return context;
}

// Turns a launch error into a WinExec-style number below 32. Errors from outside the spawn domain,
// and spawn errors not listed, all become 31.
int errorNumber(const GError* error) {
    if (error->domain == G_SPAWN_ERROR) {
        switch (error->code) {
            case G_SPAWN_ERROR_NOENT: return 2;
            case G_SPAWN_ERROR_ACCES:
            case G_SPAWN_ERROR_PERM: return 5;
            case G_SPAWN_ERROR_NOEXEC: return 11;
            default: break;
        }
    }
    return 31;
}

}  // namespace

GioDesktop::GioDesktop(std::function<void(int pid)> maximize) : maximize_(std::move(maximize)) {}

int GioDesktop::StartProgramFor(const DesktopProgram& program, int showCode) {
    const AppInfo info = find(program);
    if (!info) return 2;
    const LaunchContext context = childContext();
    std::vector<int> pids;
    GError* error = nullptr;
    // Desktop entries go through the call that reports process ids and takes the setup function.
    // The search flags make it look the program up in the PATH set in the context. Any other kind
    // of entry uses the plain launch, which leaves pids empty, so nothing is maximized for it.
    const gboolean ok =
        G_IS_DESKTOP_APP_INFO(info.get())
            ? g_desktop_app_info_launch_uris_as_manager(
                  G_DESKTOP_APP_INFO(info.get()), nullptr, context.get(),
                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_SEARCH_PATH_FROM_ENVP),
                  ownSession, nullptr, started, &pids, &error)
            : g_app_info_launch(info.get(), nullptr, context.get(), &error);
    if (ok == FALSE) {
        const int number = error != nullptr ? errorNumber(error) : 31;
        if (error != nullptr) g_error_free(error);
        return number;
    }
    // The callback may be empty, in which case the show code has no effect.
    if (showCode == SW_SHOWMAXIMIZED && maximize_) {
        for (const int pid : pids) maximize_(pid);
    }
    // Any number from 32 up counts as started.
    return 33;
}

}  // namespace ks::platform::desktop
