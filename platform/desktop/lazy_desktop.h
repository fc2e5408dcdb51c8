// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's programs through GIO, loaded only when a launcher first asks for one: GIO is a
// module of its own (kswrite-gio.so beside the program), so the bar starts without its
// libraries.

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace ks::platform::desktop {

// The module's file name, looked for in the program's own directory.
inline constexpr const char* kGioModule = "kswrite-gio.so";

class LazyDesktop : public Desktop {
public:
    // maximize asks for the first window of a started process to be maximized.
    LazyDesktop(std::string moduleDirectory, std::function<void(int pid)> maximize);
    ~LazyDesktop() override;
    LazyDesktop(const LazyDesktop&) = delete;
    LazyDesktop& operator=(const LazyDesktop&) = delete;
    // As the module's; 2 (nothing installed) when the module cannot be loaded.
    int StartProgramFor(const DesktopProgram& program, int showCode) override;

private:
    std::string directory_;
    std::function<void(int pid)> maximize_;
    void* handle_ = nullptr;
    std::unique_ptr<Desktop> loaded_;
    bool tried_ = false;
};

}  // namespace ks::platform::desktop
