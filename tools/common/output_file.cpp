#include "tools/common/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

enum class Mode { replace, inPlace, stream };

struct Plan {
    Mode mode = Mode::replace;
    std::string target;     // the file that ends up holding the bytes
    bool existing = false;  // a regular file is there already
    mode_t keepMode = 0;    // its permission bits, which the replacement keeps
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
    if (stat(resolved, &st) != 0 || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino)
        return false;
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
    struct stat own;
    if (lstat(path.c_str(), &own) != 0) {
        if (errno != ENOENT) return fail(error, path, std::strerror(errno));
        plan = {Mode::replace, path, false, 0};
        return true;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return fail(error, path, std::strerror(errno));
        int code = 0;
        std::string target;
        if (!danglingTarget(path, target, code)) return fail(error, path, std::strerror(code));
        plan = {Mode::replace, target, false, 0};
        return true;
    }
    if (S_ISDIR(st.st_mode)) return fail(error, path, "it is a directory");
    if (!S_ISREG(st.st_mode)) {
        plan = {Mode::stream, path, false, 0};
        return true;
    }
    // Replacing must not get round a file's own protection.
    if (access(path.c_str(), W_OK) != 0) return fail(error, path, std::strerror(errno));
    if (const int fd = standardStreamOn(st); fd >= 0) {
        plan = {Mode::stream, path, true, 0, fd};
        return true;
    }
    plan = {Mode::replace, path, true, st.st_mode & 07777};
    if (S_ISLNK(own.st_mode) && !realTarget(path, st, plan.target)) plan = {Mode::inPlace, path, true, 0};
    return true;
}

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
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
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

std::string temporaryFor(const std::string& target) {
    return target + ".part-" + std::to_string(static_cast<long>(getpid()));
}

// Creates the temporary file beside `target`; -1 with errno set on failure.
int createTemporary(const std::string& name, bool keep, mode_t mode) {
    if (name.size() >= sizeof pendingPath) {
        errno = ENAMETOOLONG;
        return -1;
    }
    catchInterrupts();
    std::memcpy(pendingPath, name.c_str(), name.size() + 1);
    pending.store(true);
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(name.c_str(), flags, keep ? mode : 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left by an earlier run that had this process id and was killed outright.
        unlink(name.c_str());
        fd = open(name.c_str(), flags, keep ? mode : 0666);
    }
    if (fd < 0) {
        const int code = errno;
        pending.store(false);
        errno = code;
        return -1;
    }
    if (keep) fchmod(fd, mode);  // the umask must not change a replaced file's permissions
    return fd;
}

void dropTemporary(const std::string& name) {
    unlink(name.c_str());
    pending.store(false);
}

bool cannotCreateHere(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

// Opens what the plan writes to: the temporary file, the file itself or the pipe or device.
int openFor(Plan& plan, const std::string& temporary) {
    if (plan.mode == Mode::replace) {
        const int fd = createTemporary(temporary, plan.existing, plan.keepMode);
        if (fd >= 0 || !plan.existing || !cannotCreateHere(errno)) return fd;
        plan.mode = Mode::inPlace;  // an existing file in a folder this program cannot write
    }
    if (plan.descriptor >= 0) return fcntl(plan.descriptor, F_DUPFD_CLOEXEC, 3);
    const int flags = plan.mode == Mode::inPlace ? O_WRONLY | O_TRUNC | O_CLOEXEC : O_WRONLY | O_CLOEXEC;
    return open(plan.target.c_str(), flags);
}

}  // namespace

bool writeOutputFile(const std::string& path, const FileWriter& write, std::string& error) {
    Plan plan;
    if (!planOutput(path, plan, error)) return false;
    const std::string temporary = temporaryFor(plan.target);
    const int fd = openFor(plan, temporary);
    if (fd < 0) return fail(error, path, std::strerror(errno));
    const bool replacing = plan.mode == Mode::replace;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int code = errno;
        close(fd);
        if (replacing) dropTemporary(temporary);
        return fail(error, path, std::strerror(code));
    }

    std::string why;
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
    if (good && replacing && std::rename(temporary.c_str(), plan.target.c_str()) != 0) {
        good = false;
        code = errno;
    }
    if (!good) {
        if (replacing) dropTemporary(temporary);
        return fail(error, path, !why.empty() ? why : std::strerror(code != 0 ? code : EIO));
    }
    if (replacing) pending.store(false);
    return true;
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
    const std::string temporary = temporaryFor(plan.target);
    const int fd = createTemporary(temporary, plan.existing, plan.keepMode);
    if (fd >= 0) {
        close(fd);
        dropTemporary(temporary);
        return true;
    }
    const int code = errno;
    if (plan.existing && cannotCreateHere(code)) return true;  // written in place; access checked above
    return fail(error, path, std::strerror(code));
}
