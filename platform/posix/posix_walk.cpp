// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/posix_walk.h"

#include <linux/magic.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <queue>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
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

// The set of directories the walk has reported, by device and inode: one flat table, so that
// dropping it at the end of a walk of a million folders is a single free, not one per entry.
class DevInoSet {
public:
    // False when it was there already.
    bool insert(dev_t dev, ino_t ino) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        return place(dev, ino);
    }

private:
    struct Slot {
        dev_t dev = 0;
        ino_t ino = 0;
        bool used = false;
    };
    static std::size_t hash(dev_t dev, ino_t ino) {
        std::uint64_t h =
            (static_cast<std::uint64_t>(ino) ^ (static_cast<std::uint64_t>(dev) << 40));
        h *= 0x9e3779b97f4a7c15ULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    bool place(dev_t dev, ino_t ino) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(dev, ino) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (!s.used) {
                s = {dev, ino, true};
                ++used_;
                return true;
            }
            if (s.dev == dev && s.ino == ino) return false;
        }
    }
    void grow() {
        std::vector<Slot> old = std::exchange(
            slots_, std::vector<Slot>(std::max<std::size_t>(1024, slots_.size() * 2)));
        used_ = 0;
        for (const Slot& s : old)
            if (s.used) place(s.dev, s.ino);
    }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// A pause in a busy wait, which leaves the core to its sibling thread; a yield would hand the
// CPU to another process for a whole time slice on a busy machine.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A lock for sections of a few instructions that several threads take for every directory:
// a futex sleep and wake-up under contention would cost more than the section.
class SpinLock {
public:
    void lock() {
        for (int spins = 0; locked_.exchange(true, std::memory_order_acquire);)
            while (locked_.load(std::memory_order_relaxed)) {
                // Its holder may have been preempted: then let it run.
                if (++spins < kSpinsBeforeYield)
                    cpuRelax();
                else
                    std::this_thread::yield();
            }
    }
    bool try_lock() { return !locked_.exchange(true, std::memory_order_acquire); }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    static constexpr int kSpinsBeforeYield = 1000;
    std::atomic<bool> locked_{false};
};

// The walker. Reader threads open and read directories ahead of the walk, each from its
// parent's fd, in about the walk's own order; the walk (on the caller's thread) takes each
// directory in depth-first order, reads itself one that no reader has started, decides which
// directory met twice is the one listed, and reports it. Nothing a reader does reaches the
// caller but through Next, and none outlives the walk: going, it stops and joins them (a reader
// looks at the stop between two reads of a directory).
//
// Fds: a directory read ahead keeps its fd until the walk takes it (a directory removed in
// the meantime is then seen to have no links and is skipped, as if it had not been read);
// one taken keeps it while some subdirectory is still to open, at most kMaxHeld of those, the
// shallowest closed first and reopened later by name from the nearest open ancestor (checked
// by device and inode), so neither depth nor the fd limit stops a walk. The start stays open.
class PosixWalk final : public DirectoryWalk {
public:
    PosixWalk(Fd start, char drive, std::vector<std::string> startNames, std::string mask,
              int readers)
        : mask_(std::move(mask)),
          drive_(drive),
          names_(std::move(startNames)),
          depth_(names_.size()),
          first_(std::move(start)),
          readers_(readers) {}

    ~PosixWalk() override {
        {
            const std::lock_guard lk(treeMu_);
            stop_ = true;
        }
        workCv_.notify_all();
        for (std::thread& t : threads_) t.join();
        // Only this thread is left: break the links from parents to the children not taken.
        {
            const std::lock_guard fk(fdMu_);
            held_.clear();
            closing_.clear();
        }
        const std::lock_guard lk(treeMu_);
        pending_ = {};
        for (Frame& f : path_) kill(f.node);
    }
    PosixWalk(const PosixWalk&) = delete;
    PosixWalk& operator=(const PosixWalk&) = delete;

    void SetPause(std::function<bool()> pause) override { pause_ = std::move(pause); }

    bool Next(FoundDir* dir, std::vector<std::string>* names) override {
        names->clear();
        if (stopped_) return false;
        if (first_.ok()) return first(dir, names);
        while (!path_.empty()) {
            Frame& top = path_.back();
            if (top.next >= top.node->children.size()) {
                path_.pop_back();
                continue;
            }
            // Once a directory is ready only this thread touches its children.
            const std::shared_ptr<Node> c = std::move(top.node->children[top.next++]);
            if (!await(c)) {
                if (stopped_) return false;
                continue;
            }
            struct stat st;
            if (!seen_.insert(c->dev, c->ino) || fdStat(*c, &st) != 0 || st.st_nlink == 0) {
                // Met before on another path, or removed since it was read ahead.
                const std::lock_guard lk(treeMu_);
                kill(c);
                continue;
            }
            taken(*c);
            names_.resize(depth_ + c->depth - 1);
            names_.emplace_back(c->name);
            *names = std::move(c->files);
            path_.push_back({c, 0});
            report(dir);
            return true;
        }
        return false;
    }

private:
    static constexpr std::size_t kMaxHeld = 16;
    // Directories read ahead and not yet taken; each holds an fd and its matches.
    static constexpr std::size_t kWindow = 48;
    static constexpr std::size_t kMaxClosing = 16;
    static constexpr auto kSpinTime = std::chrono::microseconds(50);
    // About 10 ms of reading on a local disk.
    static constexpr std::size_t kPauseEntries = 16384;
    static constexpr auto kPauseTime = std::chrono::milliseconds(8);

    enum class State { kPending, kClaimed, kReady, kSkipped };
    using Key = __uint128_t;

    struct Node {
        // Where it comes in the walk's order, as a share of its parent's: readers take the
        // first directory still to read, so they stay just ahead of the walk. Deep down the
        // shares run out and directories of one parent tie; the order read is only a guess,
        // the order reported is the walk's own.
        Key lo = 0;
        Key hi = ~Key{0};
        std::shared_ptr<Node> parent;  // for the loop check and reopening
        std::string name;              // in the parent
        std::size_t depth = 0;         // below the start
        // Written by whoever reads it, before it is ready.
        dev_t dev = 0;
        ino_t ino = 0;
        std::vector<std::string> files;
        std::atomic<std::size_t> entries{0};
        // Under treeMu_ (children only until the node is ready).
        std::vector<std::shared_ptr<Node>> children;
        // Under fdMu_.
        std::shared_ptr<Fd> fd;
        std::size_t unopened = 0;
        // Written under treeMu_; read without it too, while the walk waits for a reader.
        std::atomic<State> state{State::kPending};
        // Under treeMu_.
        bool dead = false;
        bool counted = false;  // in ahead_
        // Under fdMu_.
        bool taken = false;
    };

    struct Frame {
        std::shared_ptr<Node> node;
        std::size_t next = 0;
    };

    bool first(FoundDir* dir, std::vector<std::string>* names) {
        root_ = std::make_shared<Node>();
        root_->state = State::kClaimed;
        Fd fd(first_.release());
        if (!read(root_, std::move(fd), true)) return false;
        seen_.insert(root_->dev, root_->ino);
        *names = std::move(root_->files);
        path_.push_back({root_, 0});
        {
            const std::lock_guard fk(fdMu_);
            root_->taken = true;
        }
        report(dir);
        if (!root_->children.empty()) startReaders();
        return true;
    }

    void startReaders() {
        for (int i = 0; i < readers_; ++i) {
            try {
                threads_.emplace_back([this] { readerLoop(); });
                // Named here, so it has its name once the walk has started.
                ::pthread_setname_np(threads_.back().native_handle(), "ks-walk-reader");
            } catch (const std::system_error&) {
                break;  // the walk reads the rest itself
            }
        }
    }

    void readerLoop() {
        for (;;) {
            std::shared_ptr<Node> n;
            {
                std::unique_lock lk(treeMu_);
                ++idle_;
                workCv_.wait(lk,
                             [this] { return stop_ || (!pending_.empty() && ahead_ < kWindow); });
                --idle_;
                if (stop_) return;
                while (!pending_.empty() && !n) {
                    std::shared_ptr<Node> top = pending_.top().node;
                    pending_.pop();
                    if (top->dead || top->state != State::kPending) continue;
                    top->state = State::kClaimed;
                    top->counted = true;
                    ++ahead_;
                    n = std::move(top);
                }
            }
            if (n) read(n, open(*n), false);
            closeWaiting();
        }
    }

    // Waits until the walk's next directory c is read, reading it here when no reader has
    // started it; false when it is skipped or the caller's pause stopped the walk.
    bool await(const std::shared_ptr<Node>& c) {
        std::unique_lock lk(treeMu_);
        if (c->state == State::kPending) {
            c->state = State::kClaimed;
            lk.unlock();
            read(c, open(*c), true);
            lk.lock();
            return c->state == State::kReady;  // it paused while reading, if large
        }
        auto lastPause = std::chrono::steady_clock::now();
        std::size_t nextPause = kPauseEntries;
        if (c->state == State::kClaimed) {
            // A reader is on it and most directories take a few microseconds: a sleep and a
            // wake-up would cost more than the wait.
            lk.unlock();
            const auto until = std::chrono::steady_clock::now() + kSpinTime;
            while (c->state.load(std::memory_order_acquire) == State::kClaimed &&
                   std::chrono::steady_clock::now() < until)
                for (int i = 0; i < 16; ++i) cpuRelax();
            lk.lock();
        }
        while (c->state == State::kClaimed) {
            waiting_ = true;
            readyCv_.wait_for(lk, kPauseTime);
            waiting_ = false;
            if (c->state != State::kClaimed) break;
            const auto now = std::chrono::steady_clock::now();
            if (c->entries.load(std::memory_order_relaxed) < nextPause &&
                now - lastPause < kPauseTime)
                continue;
            lk.unlock();
            const bool go = !pause_ || pause_();
            lk.lock();
            if (!go) {
                stopped_ = true;
                return false;
            }
            lastPause = std::chrono::steady_clock::now();
            nextPause = c->entries.load(std::memory_order_relaxed) + kPauseEntries;
        }
        if (c->counted) {
            c->counted = false;
            if (ahead_-- == kWindow && idle_ > 0) workCv_.notify_all();
        }
        if (c->state != State::kReady) return false;
        if (nextPause == kPauseEntries && c->entries.load(std::memory_order_relaxed) >= nextPause) {
            // Read ahead in full while the caller was busy: its events still run once for a
            // large directory before its matches are handed over.
            lk.unlock();
            if (pause_ && !pause_()) {
                stopped_ = true;
                return false;
            }
        }
        return true;
    }

    // Opens node n from its parent's fd.
    Fd open(Node& n) {
        Node& p = *n.parent;
        std::shared_ptr<Fd> h;
        bool reopen = false;
        {
            const std::lock_guard fk(fdMu_);
            h = p.fd;
            reopen = !h && p.taken;
        }
        if (reopen) h = this->reopen(p);
        Fd fd(h ? ::openat(h->get(), n.name.c_str(), kDirFlags) : -1);
        const std::lock_guard fk(fdMu_);
        if (p.unopened > 0 && --p.unopened == 0 && p.taken && &p != root_.get()) dropFd(p);
        return fd;
    }

    // Reads the directory open on fd as node n, claimed by this thread, and makes it ready or
    // skipped; a pseudo file system mounted below the start, a directory that is its own
    // ancestor, and one that cannot be read are skipped. False when skipped.
    bool read(const std::shared_ptr<Node>& n, Fd fd, bool pausing) {
        bool wakeWalk = false;
        bool wakeReaders = false;
        bool drop = false;
        std::vector<std::string> subdirs;
        const bool ok = fd.ok() && readInto(*n, fd.get(), &subdirs, pausing);
        std::vector<std::shared_ptr<Node>> kids;
        if (ok) {
            kids.reserve(subdirs.size());
            for (std::string& s : subdirs) {
                auto k = std::make_shared<Node>();
                k->parent = n;
                k->name = std::move(s);
                k->depth = n->depth + 1;
                kids.push_back(std::move(k));
            }
            const std::lock_guard fk(fdMu_);
            n->unopened = kids.size();
            n->fd = std::make_shared<Fd>(std::move(fd));
        }
        {
            const std::lock_guard lk(treeMu_);
            if (!ok || n->dead) {
                n->files.clear();
                n->state = State::kSkipped;
                if (n->counted) {
                    n->counted = false;
                    --ahead_;
                }
            } else {
                const Key step = (n->hi - n->lo) / (kids.size() + 1);
                for (std::size_t i = 0; i < kids.size(); ++i) {
                    kids[i]->lo = n->lo + step * (i + 1);
                    kids[i]->hi = kids[i]->lo + step;
                }
                // Ties go last in, first out: the first of them is pushed last.
                for (auto k = kids.rbegin(); k != kids.rend(); ++k)
                    pending_.push({(*k)->lo, ++pushed_, *k});
                n->children = std::move(kids);
                n->state = State::kReady;
            }
            wakeWalk = waiting_;
            wakeReaders = idle_ > 0 && !pending_.empty();
            drop = !ok || n->dead;
        }
        if (drop) {
            const std::lock_guard fk(fdMu_);
            n->fd.reset();
        }
        if (wakeWalk) readyCv_.notify_all();
        if (wakeReaders) workCv_.notify_all();
        return ok;
    }

    bool readInto(Node& n, int fd, std::vector<std::string>* subdirs, bool pausing) {
        struct stat st;
        if (::fstat(fd, &st) != 0) return false;
        n.dev = st.st_dev;
        n.ino = st.st_ino;
        for (const Node* a = n.parent.get(); a; a = a->parent.get())
            if (a->dev == n.dev && a->ino == n.ino) return false;
        if (n.parent && n.dev != n.parent->dev && onPseudoFileSystem(fd, n.dev)) return false;
        std::size_t read = 0;
        std::size_t nextPause = kPauseEntries;
        const auto between = [&] {
            n.entries.store(read, std::memory_order_relaxed);
            if (!pausing) return !stopped();
            // A large directory lets its caller's events run every so many entries.
            if (read < nextPause) return true;
            nextPause = read + kPauseEntries;
            if (pause_ && !pause_()) stopped_ = true;
            return !stopped_;
        };
        std::vector<std::string>& files = n.files;
        const bool ok = forEachEntry(
            fd, scratch(),
            [&](std::string_view e, unsigned char t) {
                ++read;
                if (t == DT_REG) {
                    if (dos::matchMask(mask_, e)) files.emplace_back(e);
                    return;
                }
                if (t == DT_DIR) {
                    subdirs->emplace_back(e);
                    return;
                }
                if (t == DT_LNK) {
                    // A link to an ordinary file is found like the file; a link to a directory is
                    // never descended.
                    if (!dos::matchMask(mask_, e)) return;
                    struct stat ls;
                    if (::fstatat(fd, std::string(e).c_str(), &ls, 0) == 0 && S_ISREG(ls.st_mode))
                        files.emplace_back(e);
                    return;
                }
                if (t != DT_UNKNOWN) return;
                const unsigned char real = entryType(fd, e, t);
                if (real == DT_DIR)
                    subdirs->emplace_back(e);
                else if (real == DT_REG && dos::matchMask(mask_, e))
                    files.emplace_back(e);
            },
            between);
        if (!ok) return false;
        sortNames(*subdirs);
        sortNames(files);
        return true;
    }

    bool stopped() const { return stop_.load(std::memory_order_relaxed); }

    // Marks n and what is attached below it dead and lets go of them. Under treeMu_.
    void kill(const std::shared_ptr<Node>& n) {
        std::vector<std::shared_ptr<Node>> todo{n};
        while (!todo.empty()) {
            const std::shared_ptr<Node> x = std::move(todo.back());
            todo.pop_back();
            x->dead = true;
            if (x->counted) {
                x->counted = false;
                if (ahead_-- == kWindow && idle_ > 0) workCv_.notify_all();
            }
            for (std::shared_ptr<Node>& k : x->children)
                if (k) todo.push_back(std::move(k));
            x->children.clear();
            const std::lock_guard fk(fdMu_);
            closeLater(x->fd);
        }
    }

    int fdStat(Node& n, struct stat* st) {
        std::shared_ptr<Fd> h;
        {
            const std::lock_guard fk(fdMu_);
            h = n.fd;
        }
        return h ? ::fstat(h->get(), st) : -1;
    }

    // The walk has taken n: its fd stays only for subdirectories still to open.
    void taken(Node& n) {
        const std::lock_guard fk(fdMu_);
        n.taken = true;
        if (!n.fd) return;
        if (n.unopened == 0) {
            closeLater(n.fd);
            return;
        }
        held_.insert({n.depth, &n});
        limitHeld();
    }

    // Under fdMu_. Closing a directory costs the walk's thread about as much as taking it:
    // the readers close what it lets go of, unless too many are waiting.
    void closeLater(std::shared_ptr<Fd>& fd) {
        if (!fd) return;
        closing_.push_back(std::move(fd));
        fd.reset();
        if (closing_.size() > kMaxClosing || threads_.empty()) closing_.clear();
    }
    void closeWaiting() {
        std::vector<std::shared_ptr<Fd>> done;
        {
            const std::lock_guard fk(fdMu_);
            if (closing_.empty()) return;
            done.swap(closing_);
        }
    }

    // Under fdMu_.
    void dropFd(Node& n) {
        held_.erase({n.depth, &n});
        n.fd.reset();
    }
    void limitHeld() {
        while (held_.size() > kMaxHeld) {
            Node* n = held_.begin()->second;
            held_.erase(held_.begin());
            n->fd.reset();
        }
    }

    // Opens taken node p again by name from its nearest open ancestor; null when a directory
    // on the way has gone or been replaced.
    std::shared_ptr<Fd> reopen(Node& p) {
        std::vector<Node*> chain;
        std::shared_ptr<Fd> prev;
        {
            const std::lock_guard fk(fdMu_);
            Node* a = &p;
            for (; a && !a->fd; a = a->parent.get()) chain.push_back(a);
            if (!a) return nullptr;
            prev = a->fd;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            Node& j = **it;
            auto fd = std::make_shared<Fd>(::openat(prev->get(), j.name.c_str(), kPathFlags));
            struct stat st;
            if (!fd->ok() || ::fstat(fd->get(), &st) != 0 || st.st_dev != j.dev ||
                st.st_ino != j.ino)
                return nullptr;
            {
                // Keep the deeper ancestors open: the walk comes back to them next.
                const std::lock_guard fk(fdMu_);
                if (!j.fd && (&j == &p || (j.unopened > 0 && j.depth + kMaxHeld / 2 > p.depth))) {
                    j.fd = fd;
                    held_.insert({j.depth, &j});
                }
            }
            prev = std::move(fd);
        }
        const std::lock_guard fk(fdMu_);
        limitHeld();
        return prev;
    }

    void report(FoundDir* dir) const {
        const Node& n = *path_.back().node;
        dir->drive = drive_;
        dir->names = names_;
        dir->volume = static_cast<std::uint64_t>(n.dev);
        dir->id = static_cast<std::uint64_t>(n.ino);
    }

    std::string mask_;
    char drive_;
    std::vector<std::string> names_;  // below the drive's root, of the deepest frame
    std::size_t depth_;               // of the start
    Fd first_;
    int readers_;
    std::shared_ptr<Node> root_;
    std::vector<Frame> path_;  // the walk's, this thread's only
    DevInoSet seen_;
    std::function<bool()> pause_;
    bool stopped_ = false;  // by the caller's pause

    SpinLock treeMu_;                      // taken before fdMu_ when both are
    std::condition_variable_any workCv_;   // for the readers: work, room ahead, or stop
    std::condition_variable_any readyCv_;  // for the walk: a directory ready or skipped
    struct Pending {
        Key key;
        std::uint64_t seq;
        std::shared_ptr<Node> node;
        // The top of the queue is the least key, the latest pushed of equal ones.
        bool operator<(const Pending& o) const { return key != o.key ? key > o.key : seq < o.seq; }
    };
    std::priority_queue<Pending> pending_;  // to read
    std::uint64_t pushed_ = 0;
    std::size_t ahead_ = 0;
    int idle_ = 0;          // readers waiting for work
    bool waiting_ = false;  // the walk, for a directory
    std::atomic<bool> stop_{false};

    SpinLock fdMu_;
    std::vector<std::shared_ptr<Fd>> closing_;
    std::set<std::pair<std::size_t, Node*>> held_;

    std::vector<std::thread> threads_;
};

}  // namespace

int defaultReaders() {
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n > 1 ? n - 1 : 0U, 0U, 4U));
}

std::unique_ptr<DirectoryWalk> walkFrom(Fd start, char drive, std::vector<std::string> names,
                                        std::string mask, int readers) {
    return std::make_unique<PosixWalk>(std::move(start), drive, std::move(names), std::move(mask),
                                       readers);
}

}  // namespace ks::platform::posix
