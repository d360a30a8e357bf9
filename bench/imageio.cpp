// Opening and saving a 16-megapixel JPEG: decoding it as stored, reading it upright as the editor
// does, encoding it at quality 0.9 (onto the disk, into a folder in memory, and with a camera's
// metadata carried over), its 160-pixel thumbnail, and the whole round trip against
// OpenImageIO's own oiiotool ("ratio" our time over oiiotool's: at most 1 is the goal). The photo
// is generated once in a temporary folder, or read from OPALENE_BENCH_JPEG when that names a file.
// bench/peer_decode.py times OpenCV and libvips on the same file. A 5640 x 3172 photo with grain,
// progressive and baseline, is decoded from its path by the image layer and by the JPEG library's
// own plain decode to RGB ("ratio" ours over the library's: at most 1.3 is the goal).
#include "platform/graphics/PixelMemory.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/MetadataBlocks.h" // Exiv2, to give the photo a camera's metadata

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 4608, kHeight = 3456; // 15.9 megapixels

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / "opalene-bench-imageio";
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

// Smooth shapes plus sensor-like noise, so the encoder works as hard as on a photo.
const std::string& photo() {
    static const std::string path = [] {
        if (const char* given = std::getenv("OPALENE_BENCH_JPEG");
            given && std::filesystem::is_regular_file(given))
            return std::string(given);
        const std::string file = (folder() / "photo.jpg").string();
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
        std::mt19937 random(1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 3];
                const int noise = int(random() % 17) - 8;
                p[0] = uint8_t(std::clamp((x * 255) / kWidth + noise, 0, 255));
                p[1] = uint8_t(std::clamp(((x ^ y) & 255) / 2 + 64 + noise, 0, 255));
                p[2] = uint8_t(std::clamp((y * 255) / kHeight + noise, 0, 255));
            }
        auto out = OIIO::ImageOutput::create(file);
        OIIO::ImageSpec spec(kWidth, kHeight, 3, OIIO::TypeDesc::UINT8);
        spec.attribute("Compression", "jpeg:95");
        out->open(file, spec);
        out->write_image(OIIO::TypeDesc::UINT8, pixels.data());
        out->close();
        return file;
    }();
    return path;
}

double seconds(auto&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void openAndSave() {
    auto source = imageio::ImageSource::createWithPath(photo());
    auto image = source->createImage();
    auto destination =
        imageio::ImageDestination::createWithPath((folder() / "ours.jpg").string(), "public.jpeg");
    destination->addImage(image, {{imageio::kLossyCompressionQuality, 0.9}});
    if (!destination->finalize()) std::abort();
}

void oiiotool() {
    const std::string command =
        "oiiotool " + photo() + " -o:compression=jpeg:90 " + (folder() / "oiiotool.jpg").string();
    if (std::system(command.c_str()) != 0) std::abort();
}

void BM_DecodeEncodeJPEG16MP(benchmark::State& state) {
    photo();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours += seconds(openAndSave);
        theirs += seconds(oiiotool);
    }
    const double n = double(state.iterations());
    state.counters["ours_s"] = ours / n;
    state.counters["oiiotool_s"] = theirs / n;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_DecodeEncodeJPEG16MP)->Unit(benchmark::kMillisecond)->Iterations(5);

// The file's pixels as stored, from the path (the header read included).
void BM_DecodeJPEG16MP(benchmark::State& state) {
    photo();
    for (auto _ : state) {
        auto source = imageio::ImageSource::createWithPath(photo());
        benchmark::DoNotOptimize(source->createImage());
    }
}
BENCHMARK(BM_DecodeJPEG16MP)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// What the editor reads on opening: the whole picture upright.
void BM_ReadUprightJPEG16MP(benchmark::State& state) {
    photo();
    for (auto _ : state) {
        auto source = imageio::ImageSource::createWithPath(photo());
        benchmark::DoNotOptimize(source->createThumbnail(0));
    }
}
BENCHMARK(BM_ReadUprightJPEG16MP)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// The photo as a camera leaves it: Exif with GPS and a maker note, IPTC and XMP, which a save
// carries over whole.
const std::string& cameraPhoto() {
    static const std::string path = [] {
        const std::string file = (folder() / "camera.jpg").string();
        std::filesystem::copy_file(photo(), file, std::filesystem::copy_options::overwrite_existing);
        auto image = Exiv2::ImageFactory::open(file);
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.Image.Make"] = "Opalene Optics";
        exif["Exif.Image.Model"] = "Model 7";
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Photo.DateTimeOriginal"] = "2023:05:17 14:03:21";
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
        exif["Exif.Photo.LensModel"] = "50mm F1.8";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        Exiv2::URationalValue latitude;
        latitude.read("48/1 51/1 30/1");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
        const std::vector<Exiv2::byte> noteBytes(32 * 1024, 0x5a); // cameras write tens of KB
        Exiv2::DataValue note(Exiv2::undefined);
        note.read(noteBytes.data(), long(noteBytes.size()));
        exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &note);
        image->iptcData()["Iptc.Application2.City"] = "Paris";
        image->xmpData()["Xmp.xmp.Rating"] = 4;
        image->writeMetadata();
        return file;
    }();
    return path;
}

void saveRepeatedly(benchmark::State& state, const graphics::ImagePtr& image,
                    const foundation::Dictionary& properties, const std::string& path) {
    for (auto _ : state) {
        auto destination = imageio::ImageDestination::createWithPath(path, "public.jpeg");
        destination->addImage(image, properties);
        if (!destination->finalize()) std::abort();
    }
}

void BM_EncodeJPEG16MP(benchmark::State& state) {
    const graphics::ImagePtr image = imageio::ImageSource::createWithPath(photo())->createImage();
    saveRepeatedly(state, image, {{imageio::kLossyCompressionQuality, 0.9}},
                   (folder() / "encoded.jpg").string());
}
BENCHMARK(BM_EncodeJPEG16MP)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// The same save into a folder in memory, where the sync before the rename costs nothing: the
// work the peers do, which write their file without syncing it.
void BM_EncodeJPEG16MPNoSync(benchmark::State& state) {
    const std::filesystem::path memory = "/dev/shm";
    if (!std::filesystem::is_directory(memory)) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    const graphics::ImagePtr image = imageio::ImageSource::createWithPath(photo())->createImage();
    saveRepeatedly(state, image, {{imageio::kLossyCompressionQuality, 0.9}},
                   (memory / "opalene-bench-encoded.jpg").string());
    std::filesystem::remove(memory / "opalene-bench-encoded.jpg");
}
BENCHMARK(BM_EncodeJPEG16MPNoSync)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// Saving the camera photo as the editor does: with its source's properties and metadata blocks.
void BM_SaveCameraJPEG16MP(benchmark::State& state) {
    auto source = imageio::ImageSource::createWithPath(cameraPhoto());
    const graphics::ImagePtr image = source->createImage();
    foundation::Dictionary properties = source->copyProperties();
    if (!properties.count(imageio::kMetadataBlocksProperty)) {
        state.SkipWithError("the camera photo carries no metadata blocks");
        return;
    }
    properties[imageio::kLossyCompressionQuality] = 0.9;
    saveRepeatedly(state, image, properties, (folder() / "camera-saved.jpg").string());
}
BENCHMARK(BM_SaveCameraJPEG16MP)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_Thumbnail160(benchmark::State& state) {
    auto source = imageio::ImageSource::createWithPath(photo());
    for (auto _ : state)
        benchmark::DoNotOptimize(source->createThumbnail(160));
}
BENCHMARK(BM_Thumbnail160)->Unit(benchmark::kMillisecond);

// A camera-sized photo of 5640 x 3172 with grain, progressive or baseline, written once.
const std::string& widePhoto(bool progressive) {
    static const auto write = [](bool p) {
        constexpr int w = 5640, h = 3172;
        const std::string file = (folder() / (p ? "wide-progressive.jpg" : "wide-baseline.jpg")).string();
        std::vector<uint8_t> pixels(size_t(w) * h * 3);
        std::mt19937 random(2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* q = &pixels[(size_t(y) * w + x) * 3];
                const int grain = int(random() % 33) - 16;
                q[0] = uint8_t(std::clamp((x * 255) / w + grain, 0, 255));
                q[1] = uint8_t(std::clamp(((x / 7) ^ (y / 5)) % 200 + 20 + grain, 0, 255));
                q[2] = uint8_t(std::clamp((y * 255) / h + grain, 0, 255));
            }
        auto out = OIIO::ImageOutput::create(file);
        OIIO::ImageSpec spec(w, h, 3, OIIO::TypeDesc::UINT8);
        spec.attribute("Compression", "jpeg:90");
        spec.attribute("jpeg:progressive", int(p));
        out->open(file, spec);
        out->write_image(OIIO::TypeDesc::UINT8, pixels.data());
        out->close();
        return file;
    };
    static const std::string progressiveFile = write(true), baselineFile = write(false);
    return progressive ? progressiveFile : baselineFile;
}

// The JPEG library's own plain decode of the whole file to RGB, from its path.
void libjpegDecode(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) std::abort();
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t row = size_t(info.output_width) * 3;
    // In memory got as the image layer gets its pixels (left unset, huge pages advised), so that
    // the two differ only in decoding.
    std::unique_ptr<uint8_t, decltype(&std::free)> pixels(graphics::allocatePixels(row * info.output_height),
                                                          &std::free);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION n = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
        for (JDIMENSION j = 0; j < n; ++j)
            rows[j] = pixels.get() + row * (info.output_scanline + j);
        jpeg_read_scanlines(&info, rows, n);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.get());
}

// Ours and the library's alternately, so that both meet the same load.
void BM_DecodeWideJPEG(benchmark::State& state) {
    const std::string& path = widePhoto(state.range(0) != 0);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours += seconds([&] {
            auto source = imageio::ImageSource::createWithPath(path);
            if (!source->createImage()) std::abort();
        });
        theirs += seconds([&] { libjpegDecode(path); });
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["libjpeg_ms"] = theirs / n * 1000;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_DecodeWideJPEG)
    ->ArgName("progressive")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

} // namespace
