#include "tools/common/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

enum class Mode { replace, inPlace, stream };

struct Plan {
    Mode mode = Mode::replace;
    std::string target;     // the file that ends up holding the bytes
    bool existing = false;  // a regular file is there already
    struct stat old {};     // that file, whose permissions, owner and group a replacement keeps
    int descriptor = -1;    // streamed through this open descriptor rather than opened anew
};

bool fail(std::string& error, const std::string& path, const std::string& why) {
    error = "cannot write '" + path + "': " + why;
    return false;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of links that ends in a name that does not exist; the name the chain ends in.
bool danglingTarget(const std::string& path, std::string& target, int& code) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                code = errno;
                return false;
            }
            target = at;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            code = EEXIST;  // appeared meanwhile; the caller's stat decides next time
            return false;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(at.c_str(), link, sizeof link - 1);
        if (length < 0) {
            code = errno;
            return false;
        }
        const std::string next(link, static_cast<std::size_t>(length));
        at = next.starts_with('/') ? next : folderOf(at) + "/" + next;
    }
    code = ELOOP;
    return false;
}

// The final file behind `path` when it is a regular file reached through links; the same file
// (device and inode) or the caller writes through the link in place.
bool realTarget(const std::string& path, const struct stat& expected, std::string& target) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return false;
    struct stat st;
    if (stat(resolved, &st) != 0 || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino) {
        return false;
    }
    target = resolved;
    return true;
}

// Standard output or error when it already writes to the file `st` describes, else -1: with
// `--out /dev/stdout >> log` the log must grow, not be replaced or overwritten from its start.
int standardStreamOn(const struct stat& st) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open;
        if (fstat(fd, &open) == 0 && open.st_dev == st.st_dev && open.st_ino == st.st_ino) return fd;
    }
    return -1;
}

bool planOutput(const std::string& path, Plan& plan, std::string& error) {
    if (path.empty()) return fail(error, path, "the name is empty");
    plan = Plan{};
    plan.target = path;
    struct stat own;
    if (lstat(path.c_str(), &own) != 0) {
        if (errno != ENOENT) return fail(error, path, std::strerror(errno));
        return true;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return fail(error, path, std::strerror(errno));
        int code = 0;
        if (!danglingTarget(path, plan.target, code)) return fail(error, path, std::strerror(code));
        return true;
    }
    if (S_ISDIR(st.st_mode)) return fail(error, path, "it is a directory");
    if (!S_ISREG(st.st_mode)) {
        plan.mode = Mode::stream;
        return true;
    }
    // Replacing must not get round a file's own protection.
    if (access(path.c_str(), W_OK) != 0) return fail(error, path, std::strerror(errno));
    plan.existing = true;
    plan.old = st;
    if (const int fd = standardStreamOn(st); fd >= 0) {
        plan.mode = Mode::stream;
        plan.descriptor = fd;
        return true;
    }
    // The file's other names must see the new bytes too, as cp writes them.
    if (st.st_nlink > 1 || (S_ISLNK(own.st_mode) && !realTarget(path, st, plan.target))) {
        plan.mode = Mode::inPlace;
    }
    return true;
}

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file being written, for the signal handler: a fixed buffer, because the handler
// may only make async-signal-safe calls.
char pendingPath[PATH_MAX + 32];
std::atomic<bool> pending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void removePendingAndDie(int signal) {
    if (pending.load()) unlink(pendingPath);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void catchInterrupts() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Past a file size limit (ulimit -f) a write then fails with EFBIG, reported and cleaned
        // up like a full disk, instead of the signal ending the program beside its temporary file.
        struct sigaction limit {};
        sigaction(SIGXFSZ, nullptr, &limit);
        if (limit.sa_handler == SIG_DFL) {
            limit.sa_handler = SIG_IGN;
            sigaction(SIGXFSZ, &limit, nullptr);
        }
        for (int signal : interrupts) {
            struct sigaction old {};
            sigaction(signal, nullptr, &old);
            if (old.sa_handler == SIG_IGN) continue;  // started ignoring it (nohup): keep that
            struct sigaction action {};
            action.sa_handler = removePendingAndDie;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
    });
}

// Holds SIGINT, SIGTERM and SIGHUP back for its lifetime; one that arrives meanwhile takes effect
// at its end.
class InterruptsHeld {
public:
    InterruptsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : interrupts) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t before_{};
};

constexpr char temporaryPrefix[] = ".zephyrine-";

// A fresh name in `folder`: the prefix and six letters or digits, however long the target's name.
std::string temporaryName(const std::string& folder) {
    static std::uint64_t made = 0;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t x = (static_cast<std::uint64_t>(getpid()) << 32) ^ now ^ (++made * 0x9E3779B97F4A7C15u);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = folder + "/" + temporaryPrefix;
    for (int i = 0; i < 6; ++i, x /= 36) name += letters[x % 36];
    return name;
}

// Creates an empty temporary file in `folder`; -1 with `code` set on failure. The signal handler
// knows its name from the moment it exists.
int createTemporary(const std::string& folder, std::string& name, int& code) {
    catchInterrupts();
    const InterruptsHeld held;
    code = EEXIST;
    for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
        name = temporaryName(folder);
        if (name.size() >= sizeof pendingPath) {
            code = ENAMETOOLONG;
            break;
        }
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::memcpy(pendingPath, name.c_str(), name.size() + 1);
            pending.store(true);
            return fd;
        }
        code = errno;
    }
    return -1;
}

void dropTemporary(const std::string& name) {
    unlink(name.c_str());
    pending.store(false);
}

bool cannotCreateHere(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

// Gives the new file the old one's owner, group and permissions; false when this program may not
// give it that owner or group.
bool takeOver(int fd, const struct stat& old) {
    struct stat made;
    if (fstat(fd, &made) != 0) return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    // After fchown, which may clear the set-id bits; the umask must not change them either.
    return fchmod(fd, old.st_mode & 07777) == 0;
}

// Runs `write` on `file` and closes it; false with `why` saying what failed.
bool produce(std::FILE* file, const FileWriter& write, std::string& why) {
    errno = 0;
    bool good = write(file, why);
    int code = errno;
    // Buffered bytes reach a full disk or a closed pipe only here.
    if (good && std::fflush(file) != 0) {
        good = false;
        code = errno;
    }
    if (std::fclose(file) != 0 && good) {
        good = false;
        code = errno;
    }
    if (!good && why.empty()) why = std::strerror(code != 0 ? code : EIO);
    return good;
}

enum class Outcome { written, failed, inPlace };

Outcome replaceFile(const std::string& path, const Plan& plan, const FileWriter& write, std::string& error) {
    std::string temporary;
    int code = 0;
    const int fd = createTemporary(folderOf(plan.target), temporary, code);
    if (fd < 0) {
        if (plan.existing && cannotCreateHere(code)) return Outcome::inPlace;  // a folder it cannot write
        fail(error, path, std::strerror(code));
        return Outcome::failed;
    }
    if (plan.existing && !takeOver(fd, plan.old)) {
        close(fd);
        dropTemporary(temporary);
        return Outcome::inPlace;
    }
    std::string why;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        why = std::strerror(errno);
        close(fd);
    } else if (produce(file, write, why)) {
        if (std::rename(temporary.c_str(), plan.target.c_str()) == 0) {
            pending.store(false);
            return Outcome::written;
        }
        why = std::strerror(errno);
    }
    dropTemporary(temporary);
    fail(error, path, why);
    return Outcome::failed;
}

bool writeInPlace(const std::string& path, const Plan& plan, const FileWriter& write, std::string& error) {
    // All the new bytes first: nothing of the old file changes unless they are complete.
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&bytes, &size);
    if (memory == nullptr) return fail(error, path, std::strerror(errno));
    std::string why;
    const bool made = produce(memory, write, why);
    const std::unique_ptr<char, decltype(&std::free)> owned(bytes, &std::free);
    if (!made) return fail(error, path, why);

    // A file size limit would stop the write midway; no reservation knows of it.
    if (struct rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
        return fail(error, path, std::strerror(EFBIG));
    }
    const int fd = open(plan.target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return fail(error, path, std::strerror(errno));
    const auto length = static_cast<off_t>(size);
    // Room for every new byte before the first old one changes; the size stays as it is. A file
    // system that cannot reserve ahead gets the bytes without that promise.
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        const int code = errno;
        close(fd);
        return fail(error, path, std::strerror(code));
    }
    // An interrupt now would leave half a file; it takes effect once the file is whole.
    const InterruptsHeld held;
    std::size_t done = 0;
    int code = 0;
    while (done < size && code == 0) {
        const ssize_t n = pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            code = EIO;
        } else if (errno != EINTR) {
            code = errno;
        }
    }
    if (code == 0 && ftruncate(fd, length) != 0) code = errno;
    // A write the disk refuses late must still fail the run.
    if (code == 0 && fdatasync(fd) != 0) code = errno;
    if (close(fd) != 0 && code == 0) code = errno;
    if (code == 0) return true;
    return fail(error, path,
                std::string(std::strerror(code)) +
                    (done > 0 ? "; the file is damaged: its old contents are partly overwritten" : ""));
}

bool writeStream(const std::string& path, const Plan& plan, const FileWriter& write, std::string& error) {
    const int fd = plan.descriptor >= 0 ? fcntl(plan.descriptor, F_DUPFD_CLOEXEC, 3)
                                        : open(plan.target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return fail(error, path, std::strerror(errno));
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int code = errno;
        close(fd);
        return fail(error, path, std::strerror(code));
    }
    std::string why;
    return produce(file, write, why) || fail(error, path, why);
}

}  // namespace

bool writeOutputFile(const std::string& path, const FileWriter& write, std::string& error) {
    catchInterrupts();
    Plan plan;
    if (!planOutput(path, plan, error)) return false;
    if (plan.mode == Mode::replace) {
        const Outcome outcome = replaceFile(path, plan, write, error);
        if (outcome != Outcome::inPlace) return outcome == Outcome::written;
        plan.mode = Mode::inPlace;
    }
    return plan.mode == Mode::inPlace ? writeInPlace(path, plan, write, error)
                                      : writeStream(path, plan, write, error);
}

bool writeOutputFile(const std::string& path, const std::uint8_t* data, std::size_t size,
                     std::string& error) {
    return writeOutputFile(
        path, [&](std::FILE* file, std::string&) { return std::fwrite(data, 1, size, file) == size; }, error);
}

bool checkOutputFile(const std::string& path, std::string& error) {
    Plan plan;
    if (!planOutput(path, plan, error)) return false;
    if (plan.mode == Mode::inPlace) return true;  // its access was checked in planning
    if (plan.mode == Mode::stream) {
        if (access(path.c_str(), W_OK) != 0) return fail(error, path, std::strerror(errno));
        return true;
    }
    std::string temporary;
    int code = 0;
    const int fd = createTemporary(folderOf(plan.target), temporary, code);
    if (fd < 0) {
        if (plan.existing && cannotCreateHere(code)) return true;  // written in place; access checked above
        return fail(error, path, std::strerror(code));
    }
    close(fd);
    dropTemporary(temporary);
    return true;
}
