/*
 * Converts colour for image files, using Little CMS for ICC profiles and hand-written sRGB curves
 * for float pixels. Profiles and transforms are held in unique_ptr types whose deleters release
 * them, so every early return frees them. convertProfileToSRGB opens the embedded profile and
 * refuses it when it does not fit the model or when matchesSRGB finds it equal to a cached
 * built-in sRGB profile. Otherwise it builds one transform and runs it over row bands from
 * parallelRows. The float functions go through eachPixel, which hands each pixel of a band to a
 * lambda that rewrites it in place.
 */
#include "platform/imageio/ColorConversion.h"

#include "platform/graphics/ParallelRows.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace imageio {

namespace {

// Deleter for Profile. unique_ptr calls it only for a non-null handle, so a failed open is never
// passed to cmsCloseProfile.
struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

bool matchesSRGB(cmsHPROFILE p);

// Empty data gives a null Profile without calling Little CMS. Sizes above 0x7fffffff are refused,
// so the narrowing to cmsUInt32Number cannot wrap. A parse failure is also null, so callers test
// only the pointer.
Profile openProfile(const std::vector<uint8_t>& icc) {
    if (icc.empty() || icc.size() > 0x7fffffffu) return nullptr;
    return Profile(cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())));
}

// Built on first use and kept for the life of the process. Function-local static initialisation
// runs once even when first calls race.
const Profile& srgbProfile() {
    static const Profile srgb(cmsCreate_sRGBProfile());
    return srgb;
}

} // namespace

bool isSRGBProfile(const std::vector<uint8_t>& icc) {
    const Profile p = openProfile(icc);
    // A null profile, from empty or unparsable data, short-circuits to false before any profile
    // call.
    return p && cmsGetColorSpace(p.get()) == cmsSigRgbData && matchesSRGB(p.get());
}

const std::vector<uint8_t>& sRGBProfileBytes() {
    // The lambda runs only on the first call; later calls return the same cached vector.
    static const std::vector<uint8_t> bytes = [] {
        Profile p(cmsCreate_sRGBProfile());
        // The name other programs show for it.
        cmsMLU* description = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(description, "en", "US", "sRGB IEC61966-2.1");
        cmsWriteTag(p.get(), cmsSigProfileDescriptionTag, description);
        cmsMLUfree(description);
        cmsUInt32Number size = 0;
        // The first save, with a null buffer, only reports the size. The second fills a vector of
        // exactly that size.
        cmsSaveProfileToMem(p.get(), nullptr, &size);
        std::vector<uint8_t> saved(size);
        cmsSaveProfileToMem(p.get(), saved.data(), &size);
        // Little CMS stamps the time of making into the header: a fixed date instead, so that the
        // same picture saved twice (or by the batch worker) gives the same bytes.
        constexpr uint8_t kDate[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}; // 2000-01-01 00:00:00
        // Offset 24 is where the ICC header keeps its twelve-byte creation date and time.
        std::copy(std::begin(kDate), std::end(kDate), saved.begin() + 24);
        return saved;
    }();
    return bytes;
}

namespace {

// A matrix-shaper profile with sRGB's colorants and curves: converting would only add rounding.
bool matchesSRGB(cmsHPROFILE p) {
    // Colorants must agree with the built-in sRGB within 2e-3 in each of X, Y and Z. Each curve
    // must agree within 1/1024 at every sample point. A missing tag on either side counts as no
    // match.
    cmsHPROFILE s = srgbProfile().get();
    if (!cmsIsMatrixShaper(p)) return false;
    for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        auto* a = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, tag));
        auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(s, tag));
        if (!a || !b) return false;
        if (std::fabs(a->X - b->X) > 2e-3 || std::fabs(a->Y - b->Y) > 2e-3 || std::fabs(a->Z - b->Z) > 2e-3)
            return false;
    }
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        auto* a = static_cast<const cmsToneCurve*>(cmsReadTag(p, tag));
        auto* b = static_cast<const cmsToneCurve*>(cmsReadTag(s, tag));
        if (!a || !b) return false;
        // Curves are compared by value at the 17 points 0, 1/16, ..., 1 (i = 8 gives x = 0.5). A
        // parametric curve and a table can therefore still match.
        for (int i = 0; i <= 16; ++i) {
            const float x = float(i) / 16;
            if (std::fabs(cmsEvalToneCurveFloat(a, x) - cmsEvalToneCurveFloat(b, x)) > 1.0f / 1024)
                return false;
        }
    }
    return true;
}

// Builds a Little CMS format word. Any space other than gray or CMYK is taken as three-channel
// RGB. Depths 8, 16 and 32 give 1, 2 and 4 bytes, and 32 also sets the float flag. For example,
// 16-bit CMYK with one extra gives PT_CMYK with 4 channels, 2 bytes and 1 extra.
cmsUInt32Number pixelType(cmsColorSpaceSignature space, int bits, int extra) {
    cmsUInt32Number colorspace = PT_RGB, channels = 3;
    if (space == cmsSigGrayData) colorspace = PT_GRAY, channels = 1;
    if (space == cmsSigCmykData) colorspace = PT_CMYK, channels = 4;
    const cmsUInt32Number bytes = cmsUInt32Number(bits / 8);
    return COLORSPACE_SH(colorspace) | CHANNELS_SH(channels) | BYTES_SH(bytes) | EXTRA_SH(extra) |
           FLOAT_SH(bits == 32 ? 1 : 0);
}

// The switch covers every ColorModel; the return after it also catches values outside the enum.
cmsColorSpaceSignature signatureOf(ColorModel model) {
    switch (model) {
    case ColorModel::Gray:
        return cmsSigGrayData;
    case ColorModel::CMYK:
        return cmsSigCmykData;
    case ColorModel::RGB:
        break;
    }
    return cmsSigRgbData;
}

// sRGB encoding curve. It is linear up to 0.0031308, so 0.002 gives 0.02584, and a 1/2.4 power
// above that, so 1.0 gives 1.0. Negative input stays on the linear segment.
float toSRGB(float v) {
    if (v <= 0.0031308f) return 12.92f * v;
    return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// Inverse of toSRGB. 0.04045 is where the linear segment ends, and 1.0 maps back to 1.0.
float toLinear(float v) {
    if (v <= 0.04045f) return v / 12.92f;
    return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// Applies fn to every pixel of `components` floats.
template <typename Fn>
void eachPixel(float* pixels, size_t rowBytes, int width, int height, int components, Fn fn) {
    // Each band [y0, y1) touches only its own rows. Rows are addressed through rowBytes, so padded
    // rows work.
    graphics::parallelRows(height, size_t(width), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            float* p = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(pixels) + size_t(y) * rowBytes);
            for (int x = 0; x < width; ++x, p += components)
                fn(p);
        }
    });
}

} // namespace

// Any colour space other than gray or CMYK is reported as RGB. The description goes into a zeroed
// 256-byte buffer bounded by its size, so a missing description gives an empty name.
bool describeProfile(const std::vector<uint8_t>& icc, ColorModel* model, std::string* name) {
    Profile p = openProfile(icc);
    if (!p) return false;
    const cmsColorSpaceSignature space = cmsGetColorSpace(p.get());
    *model = space == cmsSigGrayData   ? ColorModel::Gray
             : space == cmsSigCmykData ? ColorModel::CMYK
                                       : ColorModel::RGB;
    char text[256] = {};
    cmsGetProfileInfoASCII(p.get(), cmsInfoDescription, "en", "US", text, sizeof text);
    *name = text;
    return true;
}

bool convertProfileToSRGB(const std::vector<uint8_t>& icc, ColorModel model, bool extra, int bitsPerComponent,
                          const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width,
                          int height) {
    Profile p = openProfile(icc);
    // Refused when the profile's space differs from the model or its PCS signature is zero.
    if (!p || cmsGetColorSpace(p.get()) != signatureOf(model) || cmsGetPCS(p.get()) == 0) return false;
    // An RGB profile matching sRGB returns false, so the caller keeps its pixels as they are.
    if (model == ColorModel::RGB && matchesSRGB(p.get())) return false;
    const cmsUInt32Number in = pixelType(signatureOf(model), bitsPerComponent, extra ? 1 : 0);
    // Output is always four components at the input's depth. Without `extra`, COPY_ALPHA is not
    // set and dst's fourth component keeps whatever it held.
    const cmsUInt32Number out = pixelType(cmsSigRgbData, bitsPerComponent, 1);
    // NOCACHE: the bands below share the transform across threads.
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | (extra ? cmsFLAGS_COPY_ALPHA : 0);
    // Perceptual intent for every source profile. Transform deletes the handle on every return
    // path.
    Transform t(cmsCreateTransform(p.get(), in, srgbProfile().get(), out, INTENT_PERCEPTUAL, flags));
    if (!t) return false;
    graphics::parallelRows(height, size_t(width), [&](int y0, int y1) {
        // One call per band, starting at row y0 of both buffers, with y1 - y0 lines and each
        // buffer's own stride. The two zeros are plane strides, which interleaved pixels do not
        // use.
        cmsDoTransformLineStride(t.get(), src + size_t(y0) * srcRowBytes, dst + size_t(y0) * dstRowBytes,
                                 cmsUInt32Number(width), cmsUInt32Number(y1 - y0),
                                 cmsUInt32Number(srcRowBytes), cmsUInt32Number(dstRowBytes), 0, 0);
    });
    return true;
}

void encodeLinearToSRGB(float* pixels, size_t rowBytes, int width, int height, bool premultiplied) {
    eachPixel(pixels, rowBytes, width, height, 4, [premultiplied](float* p) {
        const float a = p[3];
        // An alpha of 0 skips the division, which avoids dividing by zero, and an alpha of 1 would
        // change nothing. For example, premultiplied 0.25 at alpha 0.5 becomes 0.5, which encodes
        // to about 0.735. Alpha itself is left untouched.
        const bool divide = premultiplied && a > 0 && a != 1;
        for (int c = 0; c < 3; ++c)
            p[c] = toSRGB(divide ? p[c] / a : p[c]);
    });
}

void decodeSRGBToLinear(float* pixels, size_t rowBytes, int width, int height, int components) {
    eachPixel(pixels, rowBytes, width, height, components, [components](float* p) {
        // With three components alpha counts as 1, so colour is only linearised. With four, each
        // colour is multiplied by p[3], which is left as it is.
        const float a = components == 4 ? p[3] : 1.0f;
        for (int c = 0; c < 3; ++c)
            p[c] = toLinear(p[c]) * a;
    });
}

} // namespace imageio
