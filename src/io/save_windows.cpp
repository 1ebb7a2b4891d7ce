// Saving on Windows: the same contract as elsewhere, with the Windows API.
// Names arrive as UTF-8 and go to the system as UTF-16; the messages carry
// the full path and the reason, as on every platform.
#include "io/save.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>

#include "calc/error.h"
#include "io/save_backend.h"

namespace menutrave::save_detail {

namespace {

std::string toUtf8(const wchar_t* text, std::size_t length) {
    if (length == 0 || length > static_cast<std::size_t>(INT_MAX)) return {};
    const int wide = static_cast<int>(length);
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, wide, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, wide, out.data(), size, nullptr, nullptr);
    return out;
}

// False when the text is no valid UTF-8 (or too long for the system).
bool toWide(const std::string& text, std::wstring& out) {
    out.clear();
    if (text.empty()) return true;
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
    const int bytes = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    if (size <= 0) return false;
    out.assign(static_cast<std::size_t>(size), L'\0');
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, out.data(), size) == size;
}

std::string reasonText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string reason;
    if (length > 0 && buffer != nullptr) reason = toUtf8(buffer, length);
    if (buffer != nullptr) ::LocalFree(buffer);
    if (messages::trimmedReason(reason).empty())
        reason = messages::unknownSystemError(static_cast<std::int64_t>(error));
    return reason;
}

// The full path as the system resolves it; empty when it cannot.
std::wstring fullPath(const std::wstring& path) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetFullPathNameW(path.c_str(), size, buffer.data(), nullptr);
        if (length == 0) return {};
        if (length < size) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(length, L'\0');
    }
    return {};
}

// The path as the user gave it, made absolute for the message.
std::string absolutePath(const std::string& path) {
    std::wstring wide;
    if (!toWide(path, wide)) return path;
    // An empty name stands for the current folder itself.
    const std::wstring full = fullPath(wide.empty() ? std::wstring(L".\\") : wide);
    return full.empty() ? path : toUtf8(full.data(), full.size());
}

// The reason in Italian; the system's own text for one without words of its own.
std::string italianReason(DWORD error) {
    // Codes the MinGW headers leave out.
    constexpr DWORD diskQuotaExceeded = 1295, directoryNotSupported = 336;
    namespace why = messages::reason;
    static const struct {
        DWORD error;
        const char* reason;
    } reasons[] = {
        {ERROR_FILE_NOT_FOUND, why::notFound},
        {ERROR_PATH_NOT_FOUND, why::notFound},
        {ERROR_BAD_NETPATH, why::notFound},
        {ERROR_INVALID_DRIVE, why::notFound},
        {ERROR_ACCESS_DENIED, why::accessDenied},
        {ERROR_PRIVILEGE_NOT_HELD, why::notPermitted},
        {ERROR_WRITE_PROTECT, why::readOnly},
        {ERROR_DISK_FULL, why::noSpace},
        {ERROR_HANDLE_DISK_FULL, why::noSpace},
        {diskQuotaExceeded, why::quotaExceeded},
        {ERROR_FILE_TOO_LARGE, why::tooLarge},
        {directoryNotSupported, why::isFolder},
        {ERROR_DIRECTORY, why::notFolder},
        {ERROR_FILENAME_EXCED_RANGE, why::nameTooLong},
        {ERROR_BUFFER_OVERFLOW, why::nameTooLong},
        {ERROR_INVALID_NAME, why::invalidName},
        {ERROR_BAD_PATHNAME, why::invalidName},
        {ERROR_NO_UNICODE_TRANSLATION, why::invalidName},
        {ERROR_CRC, why::deviceError},
        {ERROR_SEEK, why::deviceError},
        {ERROR_WRITE_FAULT, why::deviceError},
        {ERROR_READ_FAULT, why::deviceError},
        {ERROR_GEN_FAILURE, why::deviceError},
        {ERROR_IO_DEVICE, why::deviceError},
        {ERROR_SHARING_VIOLATION, why::inUse},
        {ERROR_LOCK_VIOLATION, why::inUse},
        {ERROR_USER_MAPPED_FILE, why::inUse},
        {ERROR_CANT_RESOLVE_FILENAME, why::linkLoop},
        {ERROR_NOT_SAME_DEVICE, why::otherDisk},
        {ERROR_TOO_MANY_OPEN_FILES, why::tooManyOpen},
        {ERROR_NO_DATA, why::readerGone},
        {ERROR_BROKEN_PIPE, why::readerGone},
        {ERROR_FILE_EXISTS, why::alreadyExists},
        {ERROR_ALREADY_EXISTS, why::alreadyExists},
        {ERROR_BUSY, why::busy},
        {ERROR_NOT_ENOUGH_MEMORY, why::noMemory},
        {ERROR_OUTOFMEMORY, why::noMemory},
        {ERROR_NOT_SUPPORTED, why::notSupported},
        {ERROR_INVALID_FUNCTION, why::notSupported},
    };
    for (const auto& r : reasons) {
        if (r.error == error) return r.reason;
    }
    return messages::trimmedReason(reasonText(error));
}

[[noreturn]] void cannotCreateFor(const FileToSave& file, DWORD error) {
    save_detail::cannotCreate(file, absolutePath(file.path), reasonText(error), italianReason(error));
}

// error ERROR_SUCCESS: the content could not be made, the system reported
// nothing.
[[noreturn]] void writeFailed(const FileToSave& file, DWORD error) {
    save_detail::cannotWrite(file, absolutePath(file.path),
                             error == ERROR_SUCCESS ? std::string() : italianReason(error));
}

class FileHandle {
public:
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    void reset(HANDLE handle) {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = handle;
    }
    bool close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Removes the temporary file unless the replacement took it.
class TemporaryName {
public:
    TemporaryName() = default;
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!name_.empty()) ::DeleteFileW(name_.c_str());
    }
    void set(std::wstring name) { name_ = std::move(name); }
    const std::wstring& get() const { return name_; }
    void release() { name_.clear(); }

private:
    std::wstring name_;
};

std::wstring temporaryNameFor(const std::wstring& target, unsigned attempt) {
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = target.substr(0, slash + 1);
    std::wstring base = target.substr(slash + 1);
    if (base.size() > 100) base.resize(100);
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    unsigned long long tag = static_cast<unsigned long long>(counter.QuadPart) ^
                             (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^
                             (static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ull);
    wchar_t suffix[17];
    for (int k = 15; k >= 0; --k) {
        suffix[k] = L"0123456789abcdef"[tag & 15];
        tag >>= 4;
    }
    suffix[16] = L'\0';
    return folder + base + L"." + suffix + L".tmp";
}

// On failure error holds the system's reason.
bool writeAll(HANDLE file, const char* data, std::size_t size, DWORD& error) {
    while (size > 0) {
        const DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr)) {
            error = ::GetLastError();
            if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
            return false;
        }
        if (written == 0) {
            error = ERROR_WRITE_FAULT;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Opened for exclusive use: no other program reads or writes it meanwhile.
HANDLE createFile(const std::wstring& name, DWORD disposition) {
    return ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

struct Target {
    const FileToSave* file = nullptr;
    std::wstring name;        // the full path
    bool replacing = false;   // replace: a file of that name exists
    FileHandle handle;        // replace: the new file; in place: the target
    TemporaryName temporary;  // replace: the new file's name
    // In place where there was no file: removed when the save fails.
    std::wstring madeHere;
    bool done = false;

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        handle.reset(INVALID_HANDLE_VALUE);
        if (!done && !madeHere.empty()) ::DeleteFileW(madeHere.c_str());
    }
    bool replaces() const { return !temporary.get().empty(); }
};

// A plain file is replaced by a complete new one, so a failed export leaves
// the earlier file as it was; anything else is written in place, opened now
// and emptied only when its turn comes.
std::unique_ptr<Target> prepare(const FileToSave& file) {
    const std::string& path = file.path;
    auto t = std::make_unique<Target>();
    t->file = &file;
    std::wstring wide;
    if (!toWide(path, wide)) cannotCreateFor(file, ERROR_NO_UNICODE_TRANSLATION);
    t->name = wide.empty() ? wide : fullPath(wide);
    if (t->name.empty()) cannotCreateFor(file, wide.empty() ? ERROR_PATH_NOT_FOUND : ::GetLastError());

    const DWORD attributes = ::GetFileAttributesW(t->name.c_str());
    const DWORD lookup = attributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : ERROR_SUCCESS;
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    const bool plain =
        exists &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    const bool replace = (!exists && lookup == ERROR_FILE_NOT_FOUND) || plain;
    const bool endsInName = t->name.back() != L'\\' && t->name.back() != L'/';

    // A read-only file stays protected, as truncating it would.
    if (plain && (attributes & FILE_ATTRIBUTE_READONLY) != 0) cannotCreateFor(file, ERROR_ACCESS_DENIED);

    if (replace && endsInName) {
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            const std::wstring name = temporaryNameFor(t->name, attempt);
            const HANDLE handle = createFile(name, CREATE_NEW);
            if (handle != INVALID_HANDLE_VALUE) {
                t->temporary.set(name);
                t->handle.reset(handle);
                t->replacing = exists;
                return t;
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
    }
    // Not a plain file, or a folder that takes no new file: in place, which
    // also gives the system's reason for the target itself.
    const HANDLE handle = createFile(t->name, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) cannotCreateFor(file, ::GetLastError());
    if (::GetLastError() != ERROR_ALREADY_EXISTS) t->madeHere = t->name;
    t->handle.reset(handle);
    return t;
}

// The sink keeps its first refusal: a producer may lose a failed write and
// still report success, the save may not.
void writeContent(Target& t) {
    const HANDLE handle = t.handle.get();
    DWORD error = ERROR_SUCCESS;
    bool refused = false;
    const bool written = t.file->content([handle, &error, &refused](const char* data, std::size_t size) {
        if (refused) return false;
        refused = !writeAll(handle, data, size, error);
        return !refused;
    });
    if (!written || refused) writeFailed(*t.file, error);
}

void writeReplacement(Target& t) {
    writeContent(t);
    // On disk before the name is theirs.
    if (::FlushFileBuffers(t.handle.get()) == 0 || !t.handle.close()) writeFailed(*t.file, ::GetLastError());
}

void writeInPlace(Target& t) {
    const HANDLE handle = t.handle.get();
    writeContent(t);
    // A file ends where the new bytes end; a device has no end to set.
    const bool ended = ::GetFileType(handle) != FILE_TYPE_DISK || ::SetEndOfFile(handle) != 0;
    if (!ended || !t.handle.close()) writeFailed(*t.file, ::GetLastError());
}

void commit(Target& t) {
    // ReplaceFileW keeps the old file's attributes and permissions; a new
    // file, or a volume that cannot replace, takes the move.
    const wchar_t* temporary = t.temporary.get().c_str();
    bool done = t.replacing && ::ReplaceFileW(t.name.c_str(), temporary, nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    if (!done)
        done =
            ::MoveFileExW(temporary, t.name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!done) cannotCreateFor(*t.file, ::GetLastError());
    t.temporary.release();
}

}  // namespace

FileIdentity fileIdentity(const std::string& path) {
    FileIdentity identity;
    identity.shownPath = absolutePath(path);
    std::wstring wide;
    if (path.empty() || !toWide(path, wide)) return identity;
    const std::wstring full = fullPath(wide);
    if (full.empty()) return identity;
    // An existing file by its volume and index, which every name of it shares.
    const HANDLE handle =
        ::CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
        const bool known = disk && ::GetFileInformationByHandle(handle, &info) != 0;
        ::CloseHandle(handle);
        // A device or a pipe takes what it is given in turn.
        if (!disk) return identity;
        if (known) {
            identity.key = "file " + std::to_string(info.dwVolumeSerialNumber) + ":" +
                           std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                                          info.nFileIndexLow);
            return identity;
        }
    }
    // A new file by its full path; names differ only in case on Windows.
    std::wstring folded = full;
    ::CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    identity.key = "new " + toUtf8(folded.data(), folded.size());
    return identity;
}

void saveFilesNative(const std::vector<FileToSave>& files) {
    std::vector<std::unique_ptr<Target>> targets;
    targets.reserve(files.size());
    for (const FileToSave& file : files) targets.push_back(prepare(file));

    // First what can fail without touching anything, then what cannot be
    // undone, the replacements last.
    for (auto& t : targets)
        if (t->replaces()) writeReplacement(*t);
    for (auto& t : targets)
        if (!t->replaces()) writeInPlace(*t);
    for (auto& t : targets)
        if (t->replaces()) commit(*t);
    for (auto& t : targets) t->done = true;
}

}  // namespace menutrave::save_detail

namespace menutrave {

// A file is rewritten in place here without a copy of its earlier bytes, so
// there is nothing to put back.
std::vector<std::string> recoverInterruptedSaves() { return {}; }

}  // namespace menutrave
