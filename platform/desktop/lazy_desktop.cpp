// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/lazy_desktop.h"

#include <dlfcn.h>

#include <cstdio>
#include <utility>

#include "platform/desktop/gio_module.h"

namespace ks::platform::desktop {

LazyDesktop::LazyDesktop(std::string moduleDirectory, std::function<void(int pid)> maximize)
    : directory_(std::move(moduleDirectory)), maximize_(std::move(maximize)) {}

LazyDesktop::~LazyDesktop() {
    // The object's code lives in the module: gone first, then the module. A loaded GIO keeps
    // threads and type registrations of its own, so the module stays mapped until exit.
    loaded_.reset();
}

int LazyDesktop::StartProgramFor(const DesktopProgram& program, int showCode) {
    if (!tried_) {
        tried_ = true;
        const std::string path = directory_ + "/" + kGioModule;
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            std::fprintf(stderr, "kswrite: cannot load %s; desktop programs are not started\n",
                         path.c_str());
        } else if (auto* make =
                       reinterpret_cast<NewGioDesktop*>(::dlsym(handle_, kNewGioDesktop))) {
            loaded_.reset(make(&maximize_));
        }
    }
    return loaded_ ? loaded_->StartProgramFor(program, showCode) : 2;
}

}  // namespace ks::platform::desktop
