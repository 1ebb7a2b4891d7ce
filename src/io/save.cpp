/*
 * Front door of saving, shared by the platforms: it refuses a list that names one file twice, then
 * hands the work to saveFilesNative. The helpers in save_detail turn errno values into reasons and
 * throw the final Error in the style each file asks for.
 */
#include "io/save.h"

#include <cerrno>
#include <map>
#include <utility>

#include "calc/error.h"
#include "io/save_backend.h"

namespace menutrave {

namespace save_detail {

// Searches the table in order and falls back to the trimmed system description. Codes that share a
// value on some systems, such as EAGAIN and EWOULDBLOCK on Linux, may both be listed here, where a
// switch would not compile.
std::string errnoReason(int error, const std::string& description) {
    namespace why = messages::reason;
    static const struct {
        int error;
        const char* reason;
    } reasons[] = {
        {ENOENT, why::notFound},
        {EACCES, why::accessDenied},
        {EPERM, why::notPermitted},
        {EROFS, why::readOnly},
        {ENOSPC, why::noSpace},
#ifdef EDQUOT
        {EDQUOT, why::quotaExceeded},
#endif
        {EFBIG, why::tooLarge},
        {EOVERFLOW, why::tooLarge},
        {EISDIR, why::isFolder},
        {ENOTDIR, why::notFolder},
        {ENAMETOOLONG, why::nameTooLong},
        {EINVAL, why::invalidName},
        {EILSEQ, why::invalidName},
        {EIO, why::deviceError},
        {EWOULDBLOCK, why::inUse},
        {EAGAIN, why::inUse},
        {ETXTBSY, why::inUse},
        {ELOOP, why::linkLoop},
        {EXDEV, why::otherDisk},
        {EMFILE, why::tooManyOpen},
        {ENFILE, why::tooManyOpen},
        {ENXIO, why::noReader},
        {EPIPE, why::readerGone},
        {EEXIST, why::alreadyExists},
        {EBUSY, why::busy},
        {ENOMEM, why::noMemory},
        {ENOTSUP, why::notSupported},
        {EOPNOTSUPP, why::notSupported},
    };
    for (const auto& r : reasons) {
        if (r.error == error) return r.reason;
    }
    return messages::trimmedReason(description);
}

void cannotCreate(const FileToSave& file, const std::string& absolutePath, const std::string& description,
                  const std::string& reason) {
    // The plain style shows the system's description and ignores reason; the Italian one does the
    // opposite.
    if (file.style == SaveMessages::plainDxf)
        throw Error(messages::cannotCreateFile(absolutePath, messages::trimmedReason(description)));
    throw Error(messages::cannotCreateFileItalian(absolutePath, reason));
}

void cannotWrite(const FileToSave& file, const std::string& absolutePath, const std::string& reason) {
    if (file.style == SaveMessages::plainDxf) throw Error(messages::streamWriteError);
    // An empty reason means the system reported no error, so the message says incomplete instead.
    throw Error(
        messages::cannotWriteFile(absolutePath, reason.empty() ? messages::reason::incomplete : reason));
}

}  // namespace save_detail

namespace {

// Two entries for one file would leave only the last one's bytes in it.
void refuseOneFileTwice(const std::vector<FileToSave>& files) {
    std::map<std::string, std::size_t> seen;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const save_detail::FileIdentity identity = save_detail::fileIdentity(files[k].path);
        // An empty key cannot be compared, so such entries may repeat.
        if (identity.key.empty()) continue;
        // emplace refuses a key already present, so the second entry is the one reported.
        if (!seen.emplace(identity.key, k).second) throw Error(messages::sameFileTwice(identity.shownPath));
    }
}

}  // namespace

// A list of one cannot clash with itself, so the duplicate check is skipped.
void saveFile(const std::string& path, const FileContent& content, SaveMessages style) {
    save_detail::saveFilesNative({FileToSave{path, content, style}});
}

void saveFiles(const std::vector<FileToSave>& files) {
    if (files.empty()) return;
    // Must come before the native save, which starts opening and preparing targets at once.
    refuseOneFileTwice(files);
    save_detail::saveFilesNative(files);
}

}  // namespace menutrave
