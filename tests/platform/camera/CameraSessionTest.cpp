/*
 * Tests the synchronous CameraSession against a folder camera card. The tests cover opening a
 * session, listing folders, reading a file's metadata and thumbnail either locally or through the
 * image helper process, and downloading into a folder without overwriting files already there.
 * OpenFolderCamera holds the card and the cancel flag each session opens with. Its listAll walks
 * folders from the root using the subfolders that each listFolder call appends. Several tests cut
 * an operation short in a forked child with a file size limit, check that the leftover file
 * carries the program's temporary name, and check that a later session sweeps it once it is old
 * enough. A full disk is simulated by a small tmpfs mounted in the child's own mount namespace.
 */
#include "platform/camera/CameraSession.h"

#include "platform/foundation/TemporaryFiles.h"
#include "platform/imageio/ImageSource.h"
#include "support/FolderCamera.h"
#include "support/ForkedChild.h"
#include "support/ImageHelperProcesses.h"
#include "support/ScopedEnvironment.h"

#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-result.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <unistd.h>

using camera::CameraError;
using camera::CameraFileEntry;
using camera::CameraSession;
namespace fs = std::filesystem;

namespace {

struct OpenFolderCamera : ::testing::Test {
    FolderCamera card;
    // Every session in the fixture is opened with this flag; it is never set, so no operation here
    // is cancelled.
    std::atomic<bool> cancelled{false};

    // A failed open is recorded as a test failure together with the error text, and null is
    // returned so callers can ASSERT on it.
    std::unique_ptr<CameraSession> open() {
        CameraError error;
        auto session = CameraSession::open(card.description(), &cancelled, &error);
        EXPECT_TRUE(session) << error.localizedDescription;
        return session;
    }

    // The card given one 320 x 200 photo by TestCam T1, opened; *photo is that photo as listed. Null
    // (with a failure) when the session does not open or lists otherwise.
    std::unique_ptr<CameraSession> openWithOnePhoto(CameraFileEntry* photo) {
        card.addPhoto("DCIM/IMG_0001.JPG", "TestCam", "T1", "2023:05:17 14:03:21", 200, 320, 200);
        auto session = open();
        if (!session) return nullptr;
        // Any file count other than one fails the test and returns null, so callers never read an
        // unset photo entry.
        const std::vector<CameraFileEntry> files = listAll(*session);
        EXPECT_EQ(files.size(), 1u);
        if (files.size() != 1) return nullptr;
        *photo = files[0];
        return session;
    }

    // Every file of the camera, folder by folder from the root.
    std::vector<CameraFileEntry> listAll(CameraSession& session) {
        // folders works as a stack: each listFolder appends the folder's files to files and its
        // subfolders to folders, and the walk ends once no folder is left. The sort by name then
        // gives tests a fixed order whatever order the walk took.
        std::vector<CameraFileEntry> files;
        std::vector<std::string> folders{"/"};
        while (!folders.empty()) {
            std::string folder = folders.back();
            folders.pop_back();
            CameraError error;
            EXPECT_TRUE(session.listFolder(folder, &files, &folders, &error)) << error.localizedDescription;
        }
        std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.name < b.name; });
        return files;
    }
};

} // namespace

TEST(CameraError, BusyPortsGetAHintAndKnownFailuresAPlainSentence) {
    struct Case {
        int result;
        const char* expected;
    };
    const Case cases[] = {
        {GP_ERROR_IO_USB_CLAIM, "in use by another program"},
        {GP_ERROR_IO_LOCK, "in use by another program"},
        {GP_ERROR_CAMERA_BUSY, "in use by another program"},
        {GP_ERROR_FILE_NOT_FOUND, "no longer on the camera"},
        {GP_ERROR_IO_READ, "may no longer be on the camera"},
        {GP_ERROR_NO_SPACE, "not enough space"},
    };
    for (const Case& c : cases) {
        // Every case must start with "Could not open the camera. ", built from the action passed
        // in, and must contain the hint for its result code; the three busy codes share one hint.
        CameraError error = CameraError::fromResult(c.result, "open the camera");
        EXPECT_EQ(error.code, c.result);
        EXPECT_EQ(error.localizedDescription.rfind("Could not open the camera. ", 0), 0u)
            << error.localizedDescription;
        EXPECT_NE(error.localizedDescription.find(c.expected), std::string::npos)
            << error.localizedDescription;
    }
    // A generic I/O error does not count as busy, but it still gets a non-empty description.
    EXPECT_FALSE(CameraError::isBusyResult(GP_ERROR_IO));
    EXPECT_FALSE(CameraError::fromResult(GP_ERROR_IO, "x").localizedDescription.empty());
}

TEST(CameraSession, NamesFromTheCameraNeverLeaveTheDownloadFolder) {
    struct Case {
        const char* cameraName;
        const char* saved;
    };
    const Case cases[] = {
        {"IMG_0001.JPG", "IMG_0001.JPG"},
        {"../../.profile", ".profile"},
        {"DCIM/a.jpg", "a.jpg"},
        {"..", "download"},
        {"", "download"},
        {"dir/", "download"},
    };
    // Each name is reduced to its last path part, so "../../.profile" becomes ".profile" and
    // "DCIM/a.jpg" becomes "a.jpg". "..", an empty name and a name ending in a slash have no
    // usable last part, so they fall back to "download".
    for (const Case& c : cases)
        EXPECT_EQ(CameraSession::safeFileName(c.cameraName), c.saved) << c.cameraName;
}

TEST(CameraSession, AnUnknownModelDoesNotOpen) {
    std::atomic<bool> cancelled{false};
    CameraError error;
    camera::DeviceDescription description{"No Such Camera 9000", "usb:999,999", camera::kDeviceTypeCamera};
    EXPECT_FALSE(CameraSession::open(description, &cancelled, &error));
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.localizedDescription.empty());
}

TEST_F(OpenFolderCamera, ListsEveryFileInEveryFolderWithSizeAndLock) {
    const std::string a = card.addPhoto("IMG_0001.JPG", "TestCam", "T1", "2023:05:17 14:03:21");
    const std::string b = card.addPhoto("DCIM/100TEST/IMG_0002.JPG", "TestCam", "T2", "2024:01:02 03:04:05");
    card.addPhoto("DCIM/101TEST/deeper/IMG_0003.JPG", "Other", "O3", "2022:12:31 23:59:59");
    // Removing every write bit from the second photo is what makes the listing report it as
    // locked.
    fs::permissions(b, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    auto session = open();
    ASSERT_TRUE(session);
    auto files = listAll(*session);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "IMG_0001.JPG");
    EXPECT_EQ(files[0].folder, "/");
    EXPECT_EQ(files[1].folder, "/DCIM/100TEST");
    EXPECT_EQ(files[2].folder, "/DCIM/101TEST/deeper");
    EXPECT_EQ(files[0].size, fs::file_size(a));
    EXPECT_FALSE(files[0].locked);
    EXPECT_TRUE(files[1].locked);
    EXPECT_GT(files[0].modificationDate, 0);
}

TEST_F(OpenFolderCamera, DetailsGiveTheExifAndAThumbnail) {
    CameraFileEntry photo;
    auto session = openWithOnePhoto(&photo);
    ASSERT_TRUE(session);
    // A 160-pixel request for the 320 x 200 photo gives 160 x 100, keeping the aspect ratio.
    auto details = session->fileDetails(photo, 160, nullptr);
    ASSERT_TRUE(details);
    EXPECT_EQ(FolderCamera::metadataString(details->metadata, "{TIFF}", "Make"), "TestCam");
    EXPECT_EQ(FolderCamera::metadataString(details->metadata, "{TIFF}", "Model"), "T1");
    EXPECT_EQ(FolderCamera::metadataString(details->metadata, "{Exif}", "DateTimeOriginal"),
              "2023:05:17 14:03:21");
    ASSERT_TRUE(details->thumbnail);
    EXPECT_EQ(details->thumbnail->width(), 160);
    EXPECT_EQ(details->thumbnail->height(), 100);
}

// A camera's files are read in the image helper's process, to the same details.
TEST_F(OpenFolderCamera, DetailsReadByTheImageHelperAreTheSame) {
    CameraFileEntry photo;
    auto session = openWithOnePhoto(&photo);
    ASSERT_TRUE(session);
    auto local = session->fileDetails(photo, 160, nullptr);
    // While helper is alive, the same call runs in the helper process; the local result was taken
    // before it was created.
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    auto isolated = session->fileDetails(photo, 160, nullptr);
    ASSERT_TRUE(local && isolated);
    EXPECT_EQ(FolderCamera::metadataString(isolated->metadata, "{TIFF}", "Make"), "TestCam");
    EXPECT_EQ(FolderCamera::metadataString(isolated->metadata, "{Exif}", "DateTimeOriginal"),
              "2023:05:17 14:03:21");
    // Apart from the metadata blocks entry, the two reads must give equal metadata.
    local->metadata.erase(imageio::kMetadataBlocksProperty);
    isolated->metadata.erase(imageio::kMetadataBlocksProperty);
    EXPECT_EQ(isolated->metadata, local->metadata);
    ASSERT_TRUE(local->thumbnail && isolated->thumbnail);
    ASSERT_EQ(isolated->thumbnail->width(), local->thumbnail->width());
    ASSERT_EQ(isolated->thumbnail->height(), local->thumbnail->height());
    // Pixel rows are compared byte for byte, four bytes per pixel, over the shared width.
    for (int y = 0; y < local->thumbnail->height(); ++y)
        ASSERT_EQ(std::memcmp(isolated->thumbnail->row(y), local->thumbnail->row(y),
                              size_t(local->thumbnail->width()) * 4),
                  0);
    // No helper process may still be running after the reads, even though the scoped helper itself
    // is still in scope.
    EXPECT_TRUE(runningImageHelpers().empty());
}

// A file that is not a picture the program reads (a movie) is never fetched whole for its
// thumbnail: the same bytes named as a movie give none, while as a photo they give one.
TEST_F(OpenFolderCamera, AMovieIsNeverFetchedWholeForAThumbnail) {
    const std::string photo =
        card.addPhoto("DCIM/IMG_0001.JPG", "TestCam", "T1", "2023:05:17 14:03:21", 200, 320, 200);
    // The movie is a byte-for-byte copy of the photo, so only its name differs.
    fs::copy_file(photo, card.root() / "DCIM/MVI_0002.MTS");
    auto session = open();
    ASSERT_TRUE(session);
    auto files = listAll(*session);
    ASSERT_EQ(files.size(), 2u);
    // Sorted by name, the movie comes after IMG_0001.JPG.
    ASSERT_EQ(files[1].name, "MVI_0002.MTS");
    auto asPhoto = session->fileDetails(files[0], 160, nullptr);
    auto asMovie = session->fileDetails(files[1], 160, nullptr);
    ASSERT_TRUE(asPhoto && asMovie);
    EXPECT_TRUE(asPhoto->thumbnail);
    // Details are still returned for the movie, just without a thumbnail.
    EXPECT_FALSE(asMovie->thumbnail);
}

TEST_F(OpenFolderCamera, DownloadsNeverReplaceAFileAndAnswerTheSavedPath) {
    const std::string original = card.addPhoto("DCIM/IMG_0001.JPG", "TestCam", "T1", "2023:05:17 14:03:21");
    const fs::path downloads = card.scratch() / "downloads";
    fs::create_directories(downloads);
    auto session = open();
    ASSERT_TRUE(session);
    auto files = listAll(*session);
    ASSERT_EQ(files.size(), 1u);

    CameraError error;
    auto first = session->downloadFile(files[0], downloads.string(), &error);
    ASSERT_TRUE(first) << error.localizedDescription;
    EXPECT_EQ(fs::path(*first), downloads / "IMG_0001.JPG");
    EXPECT_EQ(FolderCamera::contents(*first), FolderCamera::contents(original));

    auto second = session->downloadFile(files[0], downloads.string(), &error);
    ASSERT_TRUE(second) << error.localizedDescription;
    // The second download of the same file takes the next free name, with " (2)" before the
    // extension, and the first copy stays; the folder then holds exactly two files.
    EXPECT_EQ(fs::path(*second), downloads / "IMG_0001 (2).JPG");
    EXPECT_EQ(FolderCamera::contents(*second), FolderCamera::contents(original));
    EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 2);
}

TEST_F(OpenFolderCamera, AFileGoneBeforeItsDownloadFailsClearlyAndLeavesNothing) {
    const std::string original = card.addPhoto("IMG_0001.JPG", "TestCam", "T1", "2023:05:17 14:03:21");
    const fs::path downloads = card.scratch() / "downloads";
    fs::create_directories(downloads);
    auto session = open();
    ASSERT_TRUE(session);
    auto files = listAll(*session);
    ASSERT_EQ(files.size(), 1u);
    // The file is removed after the listing, so the session still holds an entry for it.
    fs::remove(original);

    CameraError error;
    EXPECT_FALSE(session->downloadFile(files[0], downloads.string(), &error));
    EXPECT_NE(error.localizedDescription.find("IMG_0001.JPG"), std::string::npos)
        << error.localizedDescription;
    EXPECT_NE(error.localizedDescription.find("no longer be on the camera"), std::string::npos)
        << error.localizedDescription;
    EXPECT_TRUE(fs::is_empty(downloads));

    // A destination folder that does not exist fails with a different message from the missing
    // source.
    EXPECT_FALSE(session->downloadFile(files[0], (downloads / "missing").string(), &error));
    EXPECT_NE(error.localizedDescription.find("cannot be written"), std::string::npos)
        << error.localizedDescription;
}

namespace {

// A file of `bytes` that do not compress, at root()/relativePath of the card: a movie, as far as
// a download is concerned.
void addMovie(const FolderCamera& card, const std::string& relativePath, std::size_t bytes) {
    std::filesystem::create_directories((card.root() / relativePath).parent_path());
    std::ofstream out(card.root() / relativePath, std::ios::binary);
    // The fixed seed makes every run write the same bytes.
    std::minstd_rand random(7);
    for (std::size_t i = 0; i < bytes; ++i)
        out.put(char(random() & 0xff));
}

// The names in a folder.
std::set<std::string> downloadedNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Mounts a small file system of its own on `folder`, in a mount namespace of this process's own
// (a user namespace too when not root). False when the system does not allow it.
bool mountSmallFileSystem(const std::string& folder, const char* size) {
    // The effective ids are read before unshare because the maps written next map root inside the
    // new namespace to them.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // An unprivileged process must deny setgroups before it may write gid_map. Each map makes
        // this process root inside the namespace, mapped to its old id.
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Making every mount private keeps the tmpfs mounted next from propagating out of this
    // namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    // size is the tmpfs limit, for example "256k" in the full-disk test, which is well under the 1
    // MB movie.
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

// In a forked child: opens the camera, lists "/DCIM" and, with writes past 64 KB ended by the file
// size limit's signal, does `cut` to its first file.
ForkedRun cutShortInChild(const camera::DeviceDescription& device,
                          const std::function<void(CameraSession&, const CameraFileEntry&)>& cut) {
    return runInForkedChild([&](int) {
        std::atomic<bool> stop{false};
        auto session = CameraSession::open(device, &stop, nullptr);
        if (!session) return;
        std::vector<CameraFileEntry> files;
        std::vector<std::string> folders;
        session->listFolder("/DCIM", &files, &folders, nullptr);
        if (files.empty()) return;
        // The limit is set only after opening and listing, so the cut lands inside the operation
        // under test.
        endAtFileSize(64 * 1024);
        cut(*session, files[0]);
    });
}

} // namespace

// Partial files of transfers cut short by a kill are swept from the download folder once they
// are a day old; a user's files, and younger partial files, stay.
TEST_F(OpenFolderCamera, ADownloadFirstSweepsStalePartialFilesFromItsFolder) {
    card.addPhoto("DCIM/IMG_0001.JPG", "TestCam", "T1", "2023:05:17 14:03:21");
    const fs::path downloads = card.scratch() / "downloads";
    fs::create_directories(downloads);
    const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    // All four files are dated two days back. The sweep is expected to remove only the two with
    // the download prefix and a six-character suffix, with or without ".tmp", and to keep the
    // ".txt" notes and the photo.
    for (const char* name : {".opalene-download-a1B2c3.tmp", ".opalene-download-d4E5f6",
                             ".opalene-download-notes.txt", "IMG_0000.JPG"}) {
        std::ofstream(downloads / name) << "left";
        fs::last_write_time(downloads / name, twoDaysAgo);
    }
    // This one is written now, so it is younger than a day and must stay.
    std::ofstream(downloads / ".opalene-download-g7H8i9.tmp") << "another download's";
    auto session = open();
    ASSERT_TRUE(session);
    auto files = listAll(*session);
    ASSERT_EQ(files.size(), 1u);
    CameraError error;
    ASSERT_TRUE(session->downloadFile(files[0], downloads.string(), &error)) << error.localizedDescription;
    EXPECT_EQ(downloadedNames(downloads),
              (std::set<std::string>{".opalene-download-g7H8i9.tmp", ".opalene-download-notes.txt",
                                     "IMG_0000.JPG", "IMG_0001.JPG"}));
}

// A download killed midway (here by the file size limit's signal) leaves a partial file under the
// name the next session's sweep knows.
TEST_F(OpenFolderCamera, ADownloadKilledMidwayLeavesAPartialFileTheSweepKnows) {
    SKIP_WHERE_A_FORKED_CHILD_STARTS_THREADS();
    // A 1 MB movie is far past the 64 KB limit, so the child is killed while it is still writing.
    addMovie(card, "DCIM/MVI_0001.MOV", 1 << 20);
    const fs::path downloads = card.scratch() / "downloads";
    fs::create_directories(downloads);
    const camera::DeviceDescription device = card.description();
    ForkedRun run = cutShortInChild(device, [&](CameraSession& session, const CameraFileEntry& file) {
        session.downloadFile(file, downloads.string(), nullptr);
    });
    // SIGXFSZ is the signal sent when a write goes past the file size limit.
    ASSERT_TRUE(run.killedBy(SIGXFSZ)) << "the download was not cut short: " << run.status;
    const std::set<std::string> left = downloadedNames(downloads);
    ASSERT_EQ(left.size(), 1u);
    const std::string partial = *left.begin();
    EXPECT_TRUE(foundation::isTemporaryFileName(partial, foundation::kDownloadTemporaryKind)) << partial;
    EXPECT_EQ(fs::path(partial).extension(), ".tmp");

    // Aged 25 hours, just past a day, the partial file is swept by the next download, which leaves
    // only the finished file.
    fs::last_write_time(downloads / partial, fs::file_time_type::clock::now() - std::chrono::hours(25));
    auto session = open();
    ASSERT_TRUE(session);
    auto files = listAll(*session);
    ASSERT_EQ(files.size(), 1u);
    CameraError error;
    ASSERT_TRUE(session->downloadFile(files[0], downloads.string(), &error)) << error.localizedDescription;
    EXPECT_EQ(downloadedNames(downloads), std::set<std::string>{"MVI_0001.MOV"});
}

// A read of a file's details killed midway (here by the file size limit's signal, as it copies the
// file's start) leaves its scratch copy in the temporary folder under our own name, extension kept;
// the next session's first read sweeps it once it is a day old, and nothing else there.
TEST_F(OpenFolderCamera, ScratchCopiesOfAKilledReadAreOursAndSweptLater) {
    SKIP_WHERE_A_FORKED_CHILD_STARTS_THREADS();
    // Random bytes under a .JPG name let the test check that the scratch copy keeps the extension.
    addMovie(card, "DCIM/IMG_0001.JPG", 1 << 20);
    const fs::path temporary = card.scratch() / "tmp";
    fs::create_directories(temporary);
    // TMPDIR sends scratch copies into a folder the test can inspect, for as long as environment
    // is in scope.
    ScopedEnvironment environment{{"TMPDIR", temporary.string()}};
    const camera::DeviceDescription device = card.description();
    ForkedRun run = cutShortInChild(device, [&](CameraSession& session, const CameraFileEntry& file) {
        session.fileDetails(file, 160, nullptr);
    });
    ASSERT_TRUE(run.killedBy(SIGXFSZ)) << "the read was not cut short: " << run.status;
    const std::set<std::string> left = downloadedNames(temporary);
    ASSERT_FALSE(left.empty());
    for (const std::string& name : left)
        EXPECT_TRUE(foundation::isTemporaryFileName(name, foundation::kCameraTemporaryKind)) << name;
    EXPECT_TRUE(std::any_of(left.begin(), left.end(),
                            [](const std::string& name) { return fs::path(name).extension() == ".JPG"; }));

    const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const std::string& name : left)
        fs::last_write_time(temporary / name, twoDaysAgo);
    const std::set<std::string> kept = {
        "opalene-camera-a1B2c3.JPG",      // a user's look-alike
        ".opalene-camera-notes.txt",      // not our shape
        ".opalene-download-a1B2c3.tmp",   // another kind, swept by its download folder's owner
        ".photo-backup.jpg",              // a user's own
        ".opalene-camera-Fresh1.tmp.JPG", // young: another session may be reading it
    };
    for (const std::string& name : kept) {
        std::ofstream(temporary / name) << "kept";
        if (name.find("Fresh") == std::string::npos) fs::last_write_time(temporary / name, twoDaysAgo);
    }
    // A real second photo gives the new session a details read to perform, and that read does the
    // sweep.
    card.addPhoto("DCIM/IMG_0002.JPG", "TestCam", "T2", "2024:01:02 03:04:05", 200, 320, 200);
    auto session = open();
    ASSERT_TRUE(session);
    auto files = listAll(*session);
    ASSERT_EQ(files.size(), 2u);
    auto details = session->fileDetails(files[1], 160, nullptr);
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->thumbnail);
    // Only the killed read's aged scratch copies are gone; every kept name stays, including the
    // young one.
    EXPECT_EQ(downloadedNames(temporary), kept);
}

// A download onto a file system with no room left says so, and leaves no partial file behind.
TEST_F(OpenFolderCamera, ADownloadOntoAFullDiskSaysSoAndLeavesNothing) {
    SKIP_WHERE_A_FORKED_CHILD_STARTS_THREADS();
    addMovie(card, "DCIM/MVI_0001.MOV", 1 << 20);
    const fs::path downloads = card.scratch() / "downloads";
    fs::create_directories(downloads);
    const camera::DeviceDescription device = card.description();
    ForkedRun run = runInForkedChild([&](int out) {
        // When the mount is not allowed, the child sends "skip" and the parent skips the test
        // rather than failing it.
        if (!mountSmallFileSystem(downloads.string(), "256k")) {
            writeToParent(out, "skip");
            return;
        }
        std::atomic<bool> stop{false};
        CameraError error;
        auto session = CameraSession::open(device, &stop, &error);
        std::vector<CameraFileEntry> files;
        std::vector<std::string> folders;
        if (session) session->listFolder("/DCIM", &files, &folders, &error);
        // On success the message is overwritten, so the expected error text cannot appear.
        if (!files.empty() && session->downloadFile(files[0], downloads.string(), &error))
            error.localizedDescription = "downloaded";
        std::string left;
        for (const std::string& name : downloadedNames(downloads))
            left += " " + name;
        // The error text and the remaining file names go to the parent, with the names after
        // "left:".
        writeToParent(out, error.localizedDescription + "\nleft:" + left);
    });
    if (run.output == "skip") GTEST_SKIP() << "no file system of its own could be mounted here";
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_NE(run.output.find("Could not download \"MVI_0001.MOV\". There is not enough space on the disk."),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nleft:"), std::string::npos) << run.output;
    // Nothing follows "left:", so the small file system holds no partial file after the failure.
    EXPECT_EQ(run.output.substr(run.output.find("\nleft:")), "\nleft:") << run.output;
}
