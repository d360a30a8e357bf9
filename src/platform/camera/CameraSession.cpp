/*
 * Wraps libgphoto2 for one camera. open builds a context, a port list and a camera into Handles;
 * Handles' destructor releases them, and the context's cancel callback polls the shared flag.
 * fileDetails copies the header and the preview into scratch files and parses them in the isolated
 * image helper. downloadFile writes into a hidden temporary in the target folder, checks the
 * received size and renames the file to the first free name. Stale temporaries are swept once per
 * session for the scratch folder and once per download folder.
 */
#include "platform/camera/CameraSession.h"

#include "platform/camera/CameraLibrary.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/TemporaryFiles.h"
#include "platform/imageio/IsolatedRead.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <gphoto2/gphoto2.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace camera {

struct CameraSession::Handles {
    GPContext* context = nullptr;
    Camera* camera = nullptr;
    GPPortInfoList* ports = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    std::set<std::string> sweptFolders; // download folders already cleared of stale partial files
    bool scratchSwept = false;          // the temporary folder cleared of stale scratch copies

    ~Handles() {
        // gp_camera_exit runs only for a camera that was initialised; open frees and clears one
        // whose init failed.
        if (camera) {
            gp_camera_exit(camera, context);
            gp_camera_free(camera);
        }
        if (ports) gp_port_info_list_free(ports);
        if (context) gp_context_unref(context);
    }
};

namespace {

// The library calls this while it works and stops when it gets the cancel answer.
GPContextFeedback cancelFeedback(GPContext*, void* data) {
    auto* cancelled = static_cast<const std::atomic<bool>*>(data);
    return cancelled && cancelled->load() ? GP_CONTEXT_FEEDBACK_CANCEL : GP_CONTEXT_FEEDBACK_OK;
}

std::string joinFolder(const std::string& folder, const std::string& name) {
    // "/" and "DCIM" give "/DCIM", and "/DCIM" and "100" give "/DCIM/100", with no doubled slash.
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The name's extension when it is a dot and a few letters or digits, as the image layer's are.
std::string extensionOf(const std::string& name) {
    std::string extension = fs::path(name).extension().string();
    // The dot is counted in the length: ".JPG" is kept, while "photo." gives "." (too short) and
    // ".tar-gz" has a character that is not a letter or digit, so both yield an empty extension.
    const bool plain = extension.size() >= 2 && extension.size() <= 8 &&
                       std::all_of(extension.begin() + 1, extension.end(),
                                   [](unsigned char c) { return std::isalnum(c) != 0; });
    return plain ? extension : std::string();
}

std::string temporaryFolder() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    // If the system temporary folder cannot be found, /tmp is used.
    return error ? std::string("/tmp") : folder.string();
}

// A fresh empty temporary of our own in `folder`, keeping the extension so decoders that go by it
// still recognise the picture; empty when none can be made.
std::string makeScratchFile(const std::string& folder, const std::string& extension) {
    std::string path;
    const int fd =
        foundation::createTemporaryFile(folder, foundation::kCameraTemporaryKind, &path, extension);
    if (fd < 0) return {};
    // Only the path is kept; fetchToPath opens the file again by name.
    close(fd);
    return path;
}

// Whether the file system of `folder` has less room left than `missing` bytes (any room at all
// when the size is unknown): what a transfer cut short by a full disk leaves.
bool hasNoRoomFor(const std::string& folder, uint64_t missing) {
    struct statvfs space {};
    // A folder whose space cannot be read is not reported as full.
    if (statvfs(folder.c_str(), &space) != 0) return false;
    // f_bavail counts the blocks an unprivileged process may use.
    const uint64_t available = static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
    // An unknown size of 0 is raised to 1, so only a file system with no room at all qualifies.
    return available < std::max<uint64_t>(missing, 1);
}

// The file is deleted at scope end unless path has been cleared first.
struct ScratchFile {
    std::string path;
    ~ScratchFile() {
        if (!path.empty()) unlink(path.c_str());
    }
};

} // namespace

// Only the last path component is kept and NUL characters become '_'. So "a/../b.jpg" gives
// "b.jpg", while "dir/", "." and ".." give "download".
std::string CameraSession::safeFileName(const std::string& cameraName) {
    std::string name = cameraName;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    std::string clean;
    for (char c : name)
        clean += (c == '\0') ? '_' : c;
    if (clean.empty() || clean == "." || clean == "..") clean = "download";
    return clean;
}

std::unique_ptr<CameraSession> CameraSession::open(const DeviceDescription& device,
                                                   const std::atomic<bool>* cancelled, CameraError* error) {
    std::unique_ptr<CameraSession> session(new CameraSession);
    session->h = std::make_unique<Handles>();
    Handles& h = *session->h;
    h.cancelled = cancelled;
    h.context = gp_context_new();
    // The C interface takes a non-const pointer, but cancelFeedback only loads from it.
    gp_context_set_cancel_func(h.context, cancelFeedback, const_cast<std::atomic<bool>*>(cancelled));

    const std::string action = "open the camera";
    // On failure the session is dropped, and Handles' destructor releases whatever was already
    // made.
    auto fail = [&](int result) {
        if (error) *error = CameraError::fromResult(result, action);
        return nullptr;
    };
    std::optional<CameraAbilities> abilities = CameraLibrary::shared().abilitiesForModel(device.model);
    if (!abilities) return fail(GP_ERROR_MODEL_NOT_FOUND);

    int result = gp_port_info_list_new(&h.ports);
    if (result >= GP_OK) result = gp_port_info_list_load(h.ports);
    if (result < GP_OK) return fail(result);
    // The lookup returns the port's index, or a negative error code.
    int port = gp_port_info_list_lookup_path(h.ports, device.port.c_str());
    if (port < GP_OK) return fail(port);
    GPPortInfo portInfo;
    if ((result = gp_port_info_list_get_info(h.ports, port, &portInfo)) < GP_OK) return fail(result);

    if ((result = gp_camera_new(&h.camera)) < GP_OK) return fail(result);
    if ((result = gp_camera_set_abilities(h.camera, *abilities)) < GP_OK) return fail(result);
    if ((result = gp_camera_set_port_info(h.camera, portInfo)) < GP_OK) return fail(result);
    if ((result = gp_camera_init(h.camera, h.context)) < GP_OK) {
        gp_camera_free(h.camera); // never initialised: nothing to exit
        h.camera = nullptr;
        return fail(result);
    }
    return session;
}

CameraSession::~CameraSession() = default;

bool CameraSession::listFolder(const std::string& folder, std::vector<CameraFileEntry>* files,
                               std::vector<std::string>* folders, CameraError* error) {
    CameraList* list = nullptr;
    int result = gp_list_new(&list);
    // Files are listed first; the same list is reset and reused for the subfolders.
    if (result >= GP_OK) result = gp_camera_folder_list_files(h->camera, folder.c_str(), list, h->context);
    for (int i = 0; result >= GP_OK && i < gp_list_count(list); ++i) {
        const char* name = nullptr;
        // Entries without a name are skipped.
        if (gp_list_get_name(list, i, &name) < GP_OK || !name) continue;
        CameraFileEntry entry{folder, name};
        CameraFileInfo info;
        // If the file's info cannot be read, the entry is still added, with default size, lock and
        // date.
        if (gp_camera_file_get_info(h->camera, folder.c_str(), name, &info, h->context) >= GP_OK) {
            if (info.file.fields & GP_FILE_INFO_SIZE) entry.size = info.file.size;
            if (info.file.fields & GP_FILE_INFO_PERMISSIONS)
                entry.locked = !(info.file.permissions & GP_FILE_PERM_DELETE);
            if (info.file.fields & GP_FILE_INFO_MTIME) entry.modificationDate = info.file.mtime;
        }
        files->push_back(std::move(entry));
    }
    if (result >= GP_OK) {
        gp_list_reset(list);
        result = gp_camera_folder_list_folders(h->camera, folder.c_str(), list, h->context);
        for (int i = 0; result >= GP_OK && i < gp_list_count(list); ++i) {
            const char* name = nullptr;
            if (gp_list_get_name(list, i, &name) >= GP_OK && name)
                folders->push_back(joinFolder(folder, name));
        }
    }
    // The list is freed on every path, including failed creation.
    if (list) gp_list_free(list);
    if (result < GP_OK && error) *error = CameraError::fromResult(result, "list the files on the camera");
    return result >= GP_OK;
}

bool CameraSession::fetchToPath(const CameraFileEntry& file, int type, const std::string& path, int* result) {
    // There is no O_CREAT, so the path must already exist, as the scratch and partial files do;
    // O_TRUNC empties any earlier content.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        *result = GP_ERROR_OS_FAILURE;
        return false;
    }
    CameraFile* target = nullptr;
    *result = gp_file_new_from_fd(&target, fd); // the library's file closes the descriptor when freed
    if (*result < GP_OK) {
        // On this path no library file owns the descriptor, so it is closed here.
        close(fd);
        return false;
    }
    *result = gp_camera_file_get(h->camera, file.folder.c_str(), file.name.c_str(),
                                 static_cast<CameraFileType>(type), target, h->context);
    gp_file_free(target);
    return *result >= GP_OK;
}

std::optional<CameraFileDetails> CameraSession::fileDetails(const CameraFileEntry& file, int thumbnailSize,
                                                            CameraError* error) {
    const std::string extension = extensionOf(file.name);
    const std::string folder = temporaryFolder();
    // Reads cut short by a kill left their copies here; one sweep a session will do.
    if (!h->scratchSwept) {
        foundation::sweepStaleTemporaries(folder, foundation::kCameraTemporaryKind);
        h->scratchSwept = true;
    }
    // Both scratch files are removed when this function returns, on every path.
    ScratchFile whole{makeScratchFile(folder, extension)};
    ScratchFile preview{makeScratchFile(folder, ".jpg")};
    // Two scratch files with distinct names are needed: whole for the header or the full file,
    // preview for the thumbnail.
    if (whole.path.empty() || preview.path.empty()) {
        if (error) *error = CameraError::withDescription("Could not make a temporary file.");
        return std::nullopt;
    }
    CameraFileDetails details;
    int result = GP_OK;
    bool haveWhole = false;
    // Only a picture the image layer reads is ever fetched whole; a movie may be gigabytes.
    const bool wholeIsReadable =
        !extension.empty() && !imageio::typeForExtension(extension.substr(1)).empty();

    // The start of the file holds its metadata; cameras that cannot read part of a file send it whole.
    std::string header(256 * 1024, '\0');
    // headerSize goes in as the buffer's room and comes back as the number of bytes read.
    uint64_t headerSize = header.size();
    std::string headerPath;
    if (gp_camera_file_read(h->camera, file.folder.c_str(), file.name.c_str(), GP_FILE_TYPE_NORMAL, 0,
                            header.data(), &headerSize, h->context) >= GP_OK &&
        headerSize > 0) {
        if (FILE* out = fopen(whole.path.c_str(), "wb")) {
            bool written = fwrite(header.data(), 1, headerSize, out) == headerSize;
            // The header is used only if every byte was written and the file closed cleanly.
            if (fclose(out) == 0 && written) headerPath = whole.path;
        }
    } else if (wholeIsReadable) {
        haveWhole = fetchToPath(file, GP_FILE_TYPE_NORMAL, whole.path, &result);
        if (!haveWhole) {
            if (error) *error = CameraError::fromResult(result, "read \"" + file.name + "\"");
            return std::nullopt;
        }
        headerPath = whole.path;
    }
    // A camera's files are read in the image helper's process, as any file from outside is.
    if (!headerPath.empty()) {
        imageio::IsolatedRead::Request headerOnly;
        // Only metadata is read here, no pixels.
        headerOnly.pixels = false;
        details.metadata = imageio::readIsolated(headerPath, headerOnly).properties;
    }

    imageio::IsolatedRead::Request thumbnail;
    thumbnail.maxPixelSize = thumbnailSize;
    imageio::IsolatedRead thumbnailRead;
    // The camera's preview is tried first because it is small.
    if (fetchToPath(file, GP_FILE_TYPE_PREVIEW, preview.path, &result))
        thumbnailRead = imageio::readIsolated(preview.path, thumbnail);
    if (thumbnailRead.properties.empty()) {
        // Without a usable preview, the whole file is fetched if it is readable and not yet
        // fetched. This overwrites any header copy in the same scratch file.
        if (!haveWhole && wholeIsReadable)
            haveWhole = fetchToPath(file, GP_FILE_TYPE_NORMAL, whole.path, &result);
        if (haveWhole) thumbnailRead = imageio::readIsolated(whole.path, thumbnail);
    }
    // The thumbnail may be empty; the details are returned regardless.
    details.thumbnail = thumbnailRead.image;
    return details;
}

std::optional<std::string> CameraSession::downloadFile(const CameraFileEntry& file, const std::string& folder,
                                                       CameraError* error) {
    const std::string action = "download \"" + file.name + "\"";
    auto failWith = [&](CameraError failure) -> std::optional<std::string> {
        if (error) *error = std::move(failure);
        return std::nullopt;
    };
    // Transfers cut short by a kill left their partial files here; one sweep a session will do.
    if (h->sweptFolders.insert(folder).second)
        foundation::sweepStaleTemporaries(folder, foundation::kDownloadTemporaryKind);
    // Written under a hidden name first, so a failed transfer never leaves a partial photo.
    std::string partial;
    // The partial file is created in the target folder itself, so the final rename stays within
    // one file system.
    int fd = foundation::createTemporaryFile(folder, foundation::kDownloadTemporaryKind, &partial);
    if (fd < 0)
        return failWith(CameraError::withDescription("Could not " + action + ": the folder \"" + folder +
                                                     "\" cannot be written to."));
    fchmod(fd, 0644); // a photo like any other, not a private temporary file
    // Only the path is kept; fetchToPath opens it again.
    close(fd);
    // The guard deletes the partial file on every failing return.
    ScratchFile guard{partial};
    int result = GP_OK;
    // errno is cleared so that a value left by earlier calls is not taken for the transfer's.
    errno = 0;
    const bool fetched = fetchToPath(file, GP_FILE_TYPE_NORMAL, partial, &result);
    // errno is saved right away, before stat can change it.
    const int transferErrno = errno;
    struct stat written {};
    const bool stated = stat(partial.c_str(), &written) == 0;
    const uint64_t received = stated ? static_cast<uint64_t>(written.st_size) : 0;
    // A known size must match: 10 MB expected with 6 MB received counts as incomplete.
    if (!fetched || !stated || (file.size > 0 && received != file.size)) {
        // A full disk is judged before the guard removes the partial file, which still fills it.
        const bool stopped = result == GP_ERROR_CANCEL || result == GP_ERROR_FILE_NOT_FOUND ||
                             result == GP_ERROR_DIRECTORY_NOT_FOUND;
        if (!stopped && (transferErrno == ENOSPC || transferErrno == EDQUOT ||
                         hasNoRoomFor(folder, file.size > received ? file.size - received : 0)))
            return failWith(CameraError::fromResult(GP_ERROR_NO_SPACE, action));
        if (!fetched) return failWith(CameraError::fromResult(result, action));
        return failWith(
            CameraError::withDescription("Could not " + action + ": the transfer was incomplete."));
    }

    const fs::path name(safeFileName(file.name));
    const std::string stem = name.stem().string(), extension = name.extension().string();
    // The names tried are "IMG.JPG", then "IMG (2).JPG", "IMG (3).JPG" and so on, up to 9999.
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate =
            fs::path(folder) / (n == 1 ? name.string() : stem + " (" + std::to_string(n) + ")" + extension);
        // A name that is taken gives EEXIST and the next one is tried; any other error stops the
        // search.
        int failure = foundation::renameWithoutReplacing(partial, candidate.string());
        if (failure == 0) {
            // Clearing the guard keeps the saved file.
            guard.path.clear();
            return candidate.string();
        }
        if (failure != EEXIST) break;
    }
    return failWith(CameraError::withDescription("Could not " + action +
                                                 ": the file could not be saved in \"" + folder + "\"."));
}

} // namespace camera
