// Files by handle over the local file system.
#include <windows.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "core_internal.h"

namespace {

// The process-wide handle table. The lock guards both the map and the counter; handles count up
// from 0x4000 and closing one doesn't give its number back, so a stale handle doesn't match a file
// opened later.
struct Files {
    std::mutex lock;
    std::map<HANDLE, int> open;  // handle -> descriptor
    ULONG_PTR next = 0x4000;
};

Files& F() {
    // Allocated once and never destroyed, so calls made during static destruction still find a
    // live table.
    static Files* f = new Files;
    return *f;
}

// Several errno values share one Windows code, and those not listed become
// ERROR_INVALID_PARAMETER.
DWORD ErrorOf(int error) {
    switch (error) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EEXIST: return ERROR_FILE_EXISTS;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ELOOP: return ERROR_ACCESS_DENIED;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        default: return ERROR_INVALID_PARAMETER;
    }
}

// Returns FALSE so that a caller can record the error and return in one expression.
BOOL Fail(int error) {
    SetLastError(ErrorOf(error));
    return FALSE;
}

// Gives -1 for an unknown handle, a value no open descriptor can have.
int Descriptor(HANDLE file) {
    std::lock_guard g(F().lock);
    auto it = F().open.find(file);
    return it == F().open.end() ? -1 : it->second;
}

bool IsDir(const std::string& path) {
    struct stat st {};
    // lstat doesn't follow links, so a symbolic link to a folder is not a folder here. A path that
    // can't be examined also counts as not one.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

extern "C" {

// Creates new files only. The share mode, security attributes, file flags and template handle are
// ignored.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = w32core::MapPath(name);
    int flags = O_CLOEXEC;
    const bool read = access & GENERIC_READ;
    const bool write = access & GENERIC_WRITE;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    // Other dispositions are refused before open runs, so nothing on disk is touched.
    if (disposition != CREATE_NEW) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // O_EXCL makes the existence test and the creation one step: an existing name, even a dangling
    // link, fails with EEXIST, reported as ERROR_FILE_EXISTS.
    flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        // Called only to record the error; the FALSE it returns is dropped because this function
        // signals failure with INVALID_HANDLE_VALUE.
        Fail(errno);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The descriptor is registered last, so no failure path leaves an entry behind.
    std::lock_guard g(F().lock);
    HANDLE handle = reinterpret_cast<HANDLE>(F().next++);
    F().open[handle] = fd;
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPVOID overlapped) {
    if (written)
        *written = 0;
    const int fd = Descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (overlapped || (!buffer && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    // write may accept only part of the data. If 4 of 10 bytes go through, the next pass starts at
    // offset 4 with 6 left. The caller's count is updated after each pass, so after an error it
    // tells how much was written.
    while (done < size) {
        const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, size - done);
        // A signal that interrupts the call before any data is written is no failure; the same
        // range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 is treated as a full disk, since retrying it could loop forever.
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        done += static_cast<DWORD>(n);
        if (written)
            *written = done;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    const int fd = Descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return ::fsync(fd) == 0 ? TRUE : Fail(errno);
}

BOOL CloseHandle(HANDLE handle) {
    int fd = -1;
    {
        // The entry is removed under the lock, so of two threads closing the same handle only one
        // gets the descriptor. The close itself runs outside the lock, and the handle is gone even
        // if it fails.
        std::lock_guard g(F().lock);
        auto it = F().open.find(handle);
        if (it != F().open.end()) {
            fd = it->second;
            F().open.erase(it);
        }
    }
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return ::close(fd) == 0 ? TRUE : Fail(errno);
}

BOOL DeleteFileW(LPCWSTR name) {
    if (!name || !*name)
        return Fail(ENOENT);
    const std::string path = w32core::MapPath(name);
    // A folder is reported as access denied and left in place. For a symbolic link, unlink removes
    // the link and not its target.
    if (IsDir(path))
        return Fail(EACCES);
    return ::unlink(path.c_str()) == 0 ? TRUE : Fail(errno);
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
    if (!existing || !*existing || !target || !*target)
        return Fail(ENOENT);
    const std::string from = w32core::MapPath(existing);
    const std::string to = w32core::MapPath(target);
    // An existing folder as the target is refused whether or not replacing was asked for.
    if (IsDir(to))
        return Fail(EACCES);
    if (flags & MOVEFILE_REPLACE_EXISTING)
        return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : Fail(errno);
    // The kernel checks for an existing target and renames in one step, so a file created in
    // between can't be overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    // Handled here because ErrorOf would turn EEXIST into ERROR_FILE_EXISTS, and a move reports
    // ERROR_ALREADY_EXISTS.
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    return Fail(errno);
}

}  // extern "C"
