// Saving on Windows: the same contract as elsewhere, with the Windows API.
// Names arrive as UTF-8 and go to the system as UTF-16; the messages carry
// the full path and the system's own text, as on every platform.
#include "io/save.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>
#include <string>
#include <utility>

#include "calc/currency.h"
#include "calc/error.h"

namespace menutrave {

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
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string reason;
    if (length > 0 && buffer != nullptr) reason = toUtf8(buffer, length);
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!reason.empty()) {
        const unsigned char c = static_cast<unsigned char>(reason.back());
        if (c > ' ' && c != '.' && c != 127) break;
        reason.pop_back();
    }
    if (reason.empty()) reason = "Unknown error " + IntegerText(static_cast<std::int64_t>(error));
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

[[noreturn]] void cannotCreate(const std::string& path, DWORD error) {
    throw Error(messages::cannotCreateFile(absolutePath(path), reasonText(error)));
}

[[noreturn]] void streamWriteError() { throw Error(messages::streamWriteError); }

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

bool writeAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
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

}  // namespace

void saveFile(const std::string& path, const FileContent& content) {
    // A plain file is replaced by a complete new one, so a failed export
    // leaves the earlier file as it was; anything else is written in place.
    std::wstring wide;
    if (!toWide(path, wide)) cannotCreate(path, ERROR_NO_UNICODE_TRANSLATION);
    const std::wstring target = wide.empty() ? wide : fullPath(wide);
    if (target.empty()) cannotCreate(path, wide.empty() ? ERROR_PATH_NOT_FOUND : ::GetLastError());

    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const DWORD lookup = attributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : ERROR_SUCCESS;
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    const bool plain = exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                                FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    const bool replace = (!exists && lookup == ERROR_FILE_NOT_FOUND) || plain;
    const bool endsInName = target.back() != L'\\' && target.back() != L'/';

    // A read-only file stays protected, as truncating it would.
    if (plain && (attributes & FILE_ATTRIBUTE_READONLY) != 0) cannotCreate(path, ERROR_ACCESS_DENIED);

    TemporaryName temporary;
    FileHandle file;
    if (replace && endsInName) {
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            const std::wstring name = temporaryNameFor(target, attempt);
            const HANDLE handle = createFile(name, CREATE_NEW);
            if (handle != INVALID_HANDLE_VALUE) {
                temporary.set(name);
                file.reset(handle);
                break;
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
    }
    if (file.get() == INVALID_HANDLE_VALUE) {
        // Not a plain file, or a folder that takes no new file: in place,
        // which also gives the system's reason for the target itself.
        const HANDLE handle = createFile(target, CREATE_ALWAYS);
        if (handle == INVALID_HANDLE_VALUE) cannotCreate(path, ::GetLastError());
        file.reset(handle);
    }

    const HANDLE handle = file.get();
    const bool written = content([handle](const char* data, std::size_t size) { return writeAll(handle, data, size); });
    const bool closed = file.close();
    if (!written || !closed) streamWriteError();

    if (!temporary.get().empty()) {
        // ReplaceFileW keeps the old file's attributes and permissions; a
        // new file, or a volume that cannot replace, takes the move.
        bool done = exists && ::ReplaceFileW(target.c_str(), temporary.get().c_str(), nullptr,
                                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        if (!done) {
            done = ::MoveFileExW(temporary.get().c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        }
        if (!done) cannotCreate(path, ::GetLastError());
        temporary.release();
    }
}

void saveFiles(const std::vector<FileToSave>& files) {
    for (const FileToSave& file : files) saveFile(file.path, file.content);
}

}  // namespace menutrave
