/*
 * Builds the export options panel: a type menu above a stacked set of pages holding each type's
 * options (none, a quality slider, or TIFF compression and depth), and keeps a property dictionary
 * in step with what is chosen. initializeWithMetadata picks the starting type, fills the menu from
 * saveTypes and then calls the change handlers itself, so the dictionary holds a quality and a
 * compression before the user touches anything. Every type change is written to user defaults at
 * once. imageProperties adds the depth at each call, so ask it only after the choices are final.
 */
#include "app/KXExportOptionsView.h"

#include "controls/KXJRVSlider.h"
#include "controls/Localized.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>

using foundation::Dictionary;
using foundation::Value;

namespace {

constexpr const char* kJpegType = "public.jpeg";
constexpr const char* kTiffType = "public.tiff";
constexpr const char* kJpeg2000Type = "public.jpeg-2000";
// Lossy formats the image writer compresses at the slider's quality, as it does JPEG.
constexpr const char* kWebpType = "org.webmproject.webp";
constexpr const char* kHeifType = "public.heic";
constexpr const char* kTiffDictionary = "{TIFF}";
constexpr const char* kTiffCompression = "Compression";
constexpr const char* kDepth = "Depth";
constexpr double kDefaultQuality = 0.85;

// Item 1 is the first choice.
struct Compression {
    const char* title;
    int code;
};
// Each code is stored as its menu item's data and written unchanged into the "{TIFF}" dictionary,
// so the titles can be localized freely; initializeWithMetadata starts on row 1, LZW.
constexpr Compression kCompressions[] = {{"None", 1}, {"LZW", 5}, {"Deflate", 8}, {"PackBits", 32773}};

// Stored under the key that initialType reads back when no type is requested.
void rememberType(const std::string& type) {
    foundation::UserDefaults& defaults = foundation::UserDefaults::standardUserDefaults();
    defaults.setObject(Value(type), KXExportOptionsView::kPreviousExportImageTypeKey);
    defaults.synchronize();
}

// The index is also the menu row, since readableSaveTypes keeps saveTypes' order; -1 means the
// type is not offered, which initialType treats as not writable.
int indexOfType(const std::string& type) {
    const auto& types = KXExportOptionsView::saveTypes();
    const auto it = std::find(types.begin(), types.end(), type);
    return it == types.end() ? -1 : int(it - types.begin());
}

// Returns a page index of the stacked widget, so the Page values must match the order in which
// createView adds the pages (empty, quality, TIFF). For example, "public.heic" gives 1 and any
// type not named here gives 0.
KXExportOptionsView::Page pageOfType(const std::string& type) {
    if (type == kTiffType) return KXExportOptionsView::kTiffPage;
    const bool lossy = type == kJpegType || type == kJpeg2000Type || type == kWebpType || type == kHeifType;
    return lossy ? KXExportOptionsView::kQualityPage : KXExportOptionsView::kNoOptionsPage;
}

} // namespace

const std::vector<std::string>& KXExportOptionsView::saveTypes() {
    // Computed once, on the first call, and cached in the static for the rest of the run; what
    // remains keeps imageio's order.
    static const std::vector<std::string> types = [] {
        static const char* const excluded[] = {
            "com.microsoft.bmp", "com.apple.icns", "com.sgi.sgi-image", "com.microsoft.ico",
            "public.pbm",        "public.pvr",     "com.apple.rjpeg",   "com.truevision.tga-image",
            "org.khronos.astc",  "org.khronos.ktx"};
        std::vector<std::string> writable;
        for (const std::string& type : imageio::destinationTypeIdentifiers())
            if (std::none_of(std::begin(excluded), std::end(excluded),
                             [&](const char* e) { return type == e; }))
                writable.push_back(type);
        return writable;
    }();
    return types;
}

const std::vector<std::string>& KXExportOptionsView::readableSaveTypes() {
    // Built from saveTypes, so both lists have the same length and order; menu row i names
    // saveTypes()[i].
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const std::string& type : saveTypes())
            list.push_back(imageio::displayName(type));
        return list;
    }();
    return names;
}

std::unique_ptr<KXExportOptionsView>
KXExportOptionsView::exportOptionsViewWithMetadata(const Dictionary& metadata, const std::string& saveType,
                                                   int depth) {
    auto view = std::make_unique<KXExportOptionsView>();
    view->initializeWithMetadata(metadata, saveType, depth);
    return view;
}

KXExportOptionsView::KXExportOptionsView() {
    // After construction every widget exists, but the type menu is empty and _type is empty until
    // initializeWithMetadata runs.
    createView();
}

KXExportOptionsView::~KXExportOptionsView() = default;

void KXExportOptionsView::createView() {
    _popUpTextField = new QLabel(localized("Format:"), this);
    _popUpButton = new QComboBox(this);
    _popUpButton->setMinimumWidth(200);

    _tabView = new QStackedWidget(this);
    // Page 0, left blank for types with nothing to choose.
    _tabView->addWidget(new QWidget(_tabView));

    auto* qualityPage = new QWidget(_tabView);
    auto* qualityLayout = new QHBoxLayout(qualityPage);
    qualityLayout->setContentsMargins(0, 0, 0, 0);
    // The kit's slider, as on the look's panel: its range is 0 to 1 once set up.
    _qualitySlider = new KXJRVSlider(qualityPage);
    _qualitySlider->setFixedHeight(kQualitySliderHeight);
    _qualitySlider->setMinimumWidth(200);
    _qualitySlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _qualitySlider->validateSlider();
    _qualitySlider->setDoubleValue(kDefaultQuality);
    qualityLayout->addWidget(new QLabel(localized("Quality:"), qualityPage));
    qualityLayout->addWidget(new QLabel(localized("Least"), qualityPage));
    qualityLayout->addWidget(_qualitySlider, 1);
    qualityLayout->addWidget(new QLabel(localized("Best"), qualityPage));
    _tabView->addWidget(qualityPage);

    auto* tiffPage = new QWidget(_tabView);
    auto* tiffLayout = new QHBoxLayout(tiffPage);
    tiffLayout->setContentsMargins(0, 0, 0, 0);
    _compressionPopUpButton = new QComboBox(tiffPage);
    for (const Compression& c : kCompressions)
        _compressionPopUpButton->addItem(localized(c.title), c.code);
    _depthTextField = new QLabel(localized("Depth:"), tiffPage);
    _depthPopUpButton = new QComboBox(tiffPage);
    // The 8 and 16 stored here go unread: depth() looks only at the current row.
    _depthPopUpButton->addItem(localized("8 bits"), 8);
    _depthPopUpButton->addItem(localized("16 bits"), 16);
    tiffLayout->addWidget(new QLabel(localized("Compression:"), tiffPage));
    tiffLayout->addWidget(_compressionPopUpButton);
    tiffLayout->addSpacing(16);
    tiffLayout->addWidget(_depthTextField);
    tiffLayout->addWidget(_depthPopUpButton);
    tiffLayout->addStretch(1);
    _tabView->addWidget(tiffPage);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(_popUpTextField, 0, 0, Qt::AlignRight);
    layout->addWidget(_popUpButton, 0, 1, Qt::AlignLeft);
    layout->addWidget(_tabView, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // activated fires only on user choices, not on setCurrentIndex, which is why
    // initializeWithMetadata calls the handlers by hand.
    connect(_popUpButton, qOverload<int>(&QComboBox::activated), this, [this] { typeDidChange(); });
    connect(_qualitySlider, &KXSlider::action, this, [this] { qualityDidChange(); });
    connect(_compressionPopUpButton, qOverload<int>(&QComboBox::activated), this,
            [this] { compressionDidChange(); });
}

// Remembered defaults are read only when requested is empty. For example, with "" and a remembered
// writable "public.tiff" the result is TIFF, while a non-empty type missing from saveTypes falls
// straight to JPEG.
std::string KXExportOptionsView::initialType(const std::string& requested) {
    std::string type = requested;
    if (type.empty())
        type = foundation::UserDefaults::standardUserDefaults()
                   .stringForKey(kPreviousExportImageTypeKey)
                   .value_or("");
    return indexOfType(type) >= 0 ? type : std::string(kJpegType);
}

bool KXExportOptionsView::typeHasOptions(const std::string& type) {
    return pageOfType(type) != kNoOptionsPage;
}

void KXExportOptionsView::initializeWithMetadata(const Dictionary& metadata, const std::string& type,
                                                 int depth) {
    _metadata = metadata;
    _showsDepthsSelection = true;

    _type = initialType(type);
    // Even a fallback type is remembered, so the next empty request starts from it.
    rememberType(_type);

    _popUpButton->clear();
    for (const std::string& name : readableSaveTypes())
        _popUpButton->addItem(QString::fromStdString(name));
    _popUpButton->setCurrentIndex(indexOfType(_type));
    // Needed because setCurrentIndex above emits no activated signal; this sets _type from the row
    // and shows its page.
    typeDidChange();

    // Unless setImageProperties ran first, this builds the dictionary, and a fresh one always
    // holds 0.85, so the slider is set to that. The else branch only writes the slider's rounded
    // value into a supplied dictionary that lacks a numeric quality.
    const auto quality = properties().find(imageio::kLossyCompressionQuality);
    if (quality != properties().end() && quality->second.getDouble()) {
        _qualitySlider->setDoubleValue(*quality->second.getDouble());
    } else {
        qualityDidChange();
    }

    // Row 1 is LZW. Calling the handler writes its code 5 into "{TIFF}".
    _compressionPopUpButton->setCurrentIndex(1);
    compressionDidChange();

    // Any depth other than 8 selects 16 bits. The menu only matters for TIFF (see depth()).
    _depthPopUpButton->setCurrentIndex(depth == 8 ? 0 : 1);
}

int KXExportOptionsView::depth() const {
    if (_type == kTiffType && _depthPopUpButton->currentIndex() == 1) return 16;
    if (_type == kJpeg2000Type) return 16;
    return 8;
}

bool KXExportOptionsView::showsTypeSelection() const {
    // isHidden follows the flag even before the panel is on screen, where isVisible would answer
    // false.
    return !_popUpButton->isHidden();
}

void KXExportOptionsView::setShowsTypeSelection(bool shows) {
    _popUpButton->setVisible(shows);
    _popUpTextField->setVisible(shows);
}

void KXExportOptionsView::setShowsDepthsSelection(bool shows) {
    // Skips the widget calls when nothing changes.
    if (shows == _showsDepthsSelection) return;
    _showsDepthsSelection = shows;
    _depthPopUpButton->setVisible(shows);
    _depthTextField->setVisible(shows);
}

Dictionary& KXExportOptionsView::properties() {
    // Built once from _metadata. Later initializeWithMetadata calls with other metadata do not
    // rebuild it. An existing "{TIFF}" entry is kept only if it is a dictionary; otherwise it is
    // replaced by an empty one. The quality is always reset to the default, whatever the metadata
    // held.
    if (!_imageProperties) {
        Dictionary built = _metadata;
        const Value* tiff = built.count(kTiffDictionary) ? &built.at(kTiffDictionary) : nullptr;
        built[kTiffDictionary] = Value(tiff && tiff->getDictionary() ? *tiff->getDictionary() : Dictionary{});
        built[imageio::kLossyCompressionQuality] = Value(kDefaultQuality);
        _imageProperties = std::move(built);
    }
    return *_imageProperties;
}

Dictionary KXExportOptionsView::imageProperties() {
    Dictionary& props = properties();
    // Written into the cached dictionary at each call, so the returned copy carries the depth the
    // menus give now.
    props[kDepth] = Value(depth());
    return props;
}

void KXExportOptionsView::typeDidChange() {
    const int index = _popUpButton->currentIndex();
    // An index of -1 (an empty menu, before initialization) or one past the list is ignored, so
    // _type and the page stay as they were.
    if (index < 0 || index >= int(saveTypes().size())) return;
    _type = saveTypes()[size_t(index)];
    _tabView->setCurrentIndex(pageOfType(_type));
    rememberType(_type);
}

void KXExportOptionsView::qualityDidChange() {
    // Whole steps, so a quality reads as the number it looks like (0.3, not 0.30000000000000004).
    const double steps = std::round(_qualitySlider->doubleValue() * kQualitySteps);
    properties()[imageio::kLossyCompressionQuality] = Value(steps / kQualitySteps);
}

void KXExportOptionsView::compressionDidChange() {
    Dictionary& props = properties();
    Value& tiff = props[kTiffDictionary];
    // A supplied dictionary may hold something other than a dictionary under "{TIFF}"; it is
    // replaced so the compression can be written.
    if (!tiff.getDictionary()) tiff = Value(Dictionary{});
    (*tiff.getDictionary())[kTiffCompression] = Value(_compressionPopUpButton->currentData().toInt());
}
