// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/posix_walk.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "platform/dos_names.h"

namespace ks::platform::posix {

namespace {

// The type name of the file system mounted with this device, from the mount table; empty when
// it is not there.
std::string mountType(dev_t dev) {
    std::ifstream in("/proc/self/mountinfo");
    const std::string want = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string id, parent, devField, field;
        if (!(f >> id >> parent >> devField) || devField != want) continue;
        while (f >> field && field != "-") {
        }
        if (f >> field) return field;
    }
    return {};
}

// Whether the directory open on fd is on one of the kernel's pseudo file systems, which hold
// no documents and, like /proc, can be huge and ever changing.
bool onPseudoFileSystem(int fd, dev_t dev) {
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    constexpr long kMqueueMagic = 0x19800202;
    constexpr long kFusectlMagic = 0x65735543;
    constexpr long kConfigfsMagic = 0x62656570;
    switch (static_cast<long>(fs.f_type)) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case TRACEFS_MAGIC:
        case DEBUGFS_MAGIC:
        case SECURITYFS_MAGIC:
        case BPF_FS_MAGIC:
        case PSTOREFS_MAGIC:
        case kConfigfsMagic:
        case kMqueueMagic:
        case HUGETLBFS_MAGIC:
        case kFusectlMagic:
        case EFIVARFS_MAGIC: return true;
        // devtmpfs reports itself as tmpfs; only the mount table tells them apart.
        case TMPFS_MAGIC: return mountType(dev) == "devtmpfs";
        default: return false;
    }
}

// The walker. Frames along the current path keep the directory's fd while it still has
// subdirectories to open; a frame whose last subdirectory has been opened closes its fd, and
// beyond kMaxOpen open frames the shallowest one is closed and reopened later by name from the
// nearest open ancestor (checked by device and inode), so neither depth nor the fd limit stops
// a walk.
class PosixWalk final : public DirectoryWalk {
public:
    PosixWalk(Fd start, char drive, std::vector<std::string> startNames, std::string mask)
        : mask_(std::move(mask)),
          drive_(drive),
          names_(std::move(startNames)),
          depth_(names_.size()),
          first_(std::move(start)) {}
    ~PosixWalk() override {
        for (Frame& f : stack_) closeFd(f);
    }

    void SetPause(std::function<bool()> pause) override { pause_ = std::move(pause); }

    bool Next(FoundDir* dir, std::vector<std::string>* names) override {
        names->clear();
        if (stopped_) return false;
        if (first_.ok()) {
            if (enter(first_.release(), std::string_view(), 0, names)) {
                report(dir);
                return true;
            }
            return false;
        }
        while (!stack_.empty()) {
            const std::size_t p = stack_.size() - 1;
            if (stack_[p].next >= stack_[p].subdirs.size()) {
                closeFd(stack_[p]);
                stack_.pop_back();
                continue;
            }
            const std::string name = std::move(stack_[p].subdirs[stack_[p].next++]);
            if (!ensureFd(p)) continue;
            const int fd = ::openat(stack_[p].fd, name.c_str(), kDirFlags);
            if (stack_[p].next >= stack_[p].subdirs.size() && p > 0) closeFd(stack_[p]);
            if (fd < 0) continue;  // vanished, unreadable, or no longer a directory
            if (enter(fd, name, p, names)) {
                report(dir);
                return true;
            }
            if (stopped_) return false;
        }
        return false;
    }

private:
    static constexpr int kMaxOpen = 64;
    // About 10 ms of reading on a local disk.
    static constexpr std::size_t kPauseEntries = 16384;

    struct Frame {
        int fd = -1;
        dev_t dev = 0;
        ino_t ino = 0;
        std::string name;  // in the parent
        std::vector<std::string> subdirs;
        std::size_t next = 0;
    };

    struct DevIno {
        dev_t dev;
        ino_t ino;
        bool operator==(const DevIno&) const = default;
    };
    struct DevInoHash {
        std::size_t operator()(const DevIno& d) const {
            return std::hash<ino_t>()(d.ino) * 31 + std::hash<dev_t>()(d.dev);
        }
    };

    void closeFd(Frame& f) {
        if (f.fd >= 0) {
            ::close(f.fd);
            f.fd = -1;
            --open_;
        }
    }

    void report(FoundDir* dir) const {
        dir->drive = drive_;
        dir->names = names_;
        dir->volume = static_cast<std::uint64_t>(stack_.back().dev);
        dir->id = static_cast<std::uint64_t>(stack_.back().ino);
    }

    // Reads the directory open on fd as the child name of frame parent and pushes its frame.
    // Takes fd; false when it was seen before, is a pseudo file system mounted below the
    // start, or cannot be read.
    bool enter(int fd, std::string_view name, std::size_t parent, std::vector<std::string>* names) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !seen_.insert({st.st_dev, st.st_ino}).second ||
            (!stack_.empty() && st.st_dev != stack_[parent].dev &&
             onPseudoFileSystem(fd, st.st_dev))) {
            ::close(fd);
            return false;
        }
        Frame f;
        f.fd = fd;
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        f.name = name;
        std::size_t read = 0;
        const auto between = [&] {
            // A large directory lets its caller's events run every so many entries.
            if (read < next_pause_) return true;
            next_pause_ = read + kPauseEntries;
            if (pause_ && !pause_()) stopped_ = true;
            return !stopped_;
        };
        next_pause_ = kPauseEntries;
        const bool ok = forEachEntry(
            fd, buf_,
            [&](std::string_view e, unsigned char t) {
                ++read;
                if (t == DT_REG) {
                    if (dos::matchMask(mask_, e)) names->emplace_back(e);
                    return;
                }
                if (t == DT_DIR) {
                    f.subdirs.emplace_back(e);
                    return;
                }
                if (t == DT_LNK) {
                    // A link to an ordinary file is found like the file; a link to a directory is
                    // never descended.
                    if (!dos::matchMask(mask_, e)) return;
                    struct stat ls;
                    if (::fstatat(fd, std::string(e).c_str(), &ls, 0) == 0 && S_ISREG(ls.st_mode))
                        names->emplace_back(e);
                    return;
                }
                if (t != DT_UNKNOWN) return;
                const unsigned char real = entryType(fd, e, t);
                if (real == DT_DIR)
                    f.subdirs.emplace_back(e);
                else if (real == DT_REG && dos::matchMask(mask_, e))
                    names->emplace_back(e);
            },
            between);
        if (!ok) {
            ::close(fd);
            names->clear();
            return false;
        }
        if (!stack_.empty()) {
            names_.resize(depth_ + parent);
            names_.emplace_back(name);
        }
        sortNames(f.subdirs);
        sortNames(*names);
        ++open_;
        const bool root = stack_.empty();
        stack_.push_back(std::move(f));
        if (stack_.back().subdirs.empty() && !root) closeFd(stack_.back());
        limitOpen();
        return true;
    }

    // Keeps at most kMaxOpen frames open, closing the shallowest (never the start).
    void limitOpen() {
        for (std::size_t i = 1; open_ > kMaxOpen && i + 1 < stack_.size(); ++i) closeFd(stack_[i]);
    }

    // Reopens frame i by name from its nearest open ancestor. When a directory on the way has
    // gone or been replaced, the frames from there down are given up.
    bool ensureFd(std::size_t i) {
        if (stack_[i].fd >= 0) return true;
        std::size_t a = i;
        while (a > 0 && stack_[a].fd < 0) --a;
        if (stack_[a].fd < 0) return giveUp(a);
        int prev = stack_[a].fd;
        for (std::size_t j = a + 1; j <= i; ++j) {
            const int fd = ::openat(prev, stack_[j].name.c_str(), kDirFlags);
            if (prev != stack_[a].fd && stack_[j - 1].fd != prev) ::close(prev);
            struct stat st;
            if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != stack_[j].dev ||
                st.st_ino != stack_[j].ino) {
                if (fd >= 0) ::close(fd);
                return giveUp(j);
            }
            // Keep the deeper ancestors open: the walk comes back to them next.
            const bool keep =
                j == i || (stack_[j].next < stack_[j].subdirs.size() && j + kMaxOpen / 2 > i);
            if (keep) {
                stack_[j].fd = fd;
                ++open_;
            }
            prev = fd;
        }
        limitOpen();
        return stack_[i].fd >= 0;
    }

    bool giveUp(std::size_t from) {
        for (std::size_t k = from; k < stack_.size(); ++k) {
            closeFd(stack_[k]);
            stack_[k].subdirs.clear();
            stack_[k].next = 0;
        }
        return false;
    }

    std::string mask_;
    char drive_;
    std::vector<std::string> names_;  // below the drive's root, of the deepest frame
    std::size_t depth_;               // of the start
    Fd first_;
    std::vector<Frame> stack_;
    std::unordered_set<DevIno, DevInoHash> seen_;
    std::vector<char> buf_ = std::vector<char>(std::size_t{64} * 1024);
    int open_ = 0;
    std::function<bool()> pause_;
    std::size_t next_pause_ = 0;
    bool stopped_ = false;
};

}  // namespace

std::unique_ptr<DirectoryWalk> walkFrom(Fd start, char drive, std::vector<std::string> names,
                                        std::string mask) {
    return std::make_unique<PosixWalk>(std::move(start), drive, std::move(names), std::move(mask));
}

}  // namespace ks::platform::posix
