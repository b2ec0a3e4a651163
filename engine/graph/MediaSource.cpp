#include "engine/graph/MediaSource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

HResult ResultForErrno(int error) {
    switch (error) {
        case ENOENT:
            return result::FileNotFound;
        case ENOTDIR:
            return result::PathNotFound;
        case EACCES:
        case EPERM:
            return result::AccessDenied;
        case ENAMETOOLONG:
        case EINVAL:
            return result::InvalidArgument;
        default:
            return result::ReadFault;
    }
}

}  // namespace

MediaSource OpenMediaSource(const std::string& utf8Path) {
    MediaSource media;
    if (utf8Path.empty()) return {result::InvalidArgument};
    struct stat info {};
    if (stat(utf8Path.c_str(), &info) != 0) return {ResultForErrno(errno)};
    if (S_ISDIR(info.st_mode)) return {result::IsDirectory};

    if (S_ISREG(info.st_mode)) {
        if (access(utf8Path.c_str(), R_OK) != 0) return {ResultForErrno(errno)};
        media.source = Filter::Make("filesrc");
        if (!media.source) return {result::ComponentMissing};
        g_object_set(media.source->get(), "location", utf8Path.c_str(), nullptr);
        return media;
    }

    // A FIFO without a writer would block open(2) inside the source's state change, beyond any
    // time-out; opened without blocking, the wait for data happens where the graph can cancel it.
    UniqueFd file(open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file) return {ResultForErrno(errno)};
    media.source = Filter::Make("fdsrc");
    if (!media.source) return {result::ComponentMissing};
    g_object_set(media.source->get(), "fd", file.get(), nullptr);
    media.openedFile = std::move(file);
    return media;
}

}  // namespace engine
