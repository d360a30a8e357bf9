#pragma once
// The export options: the file type, and for the types that have them the quality (JPEG, JPEG
// 2000, WebP, HEIF) or the TIFF compression and depth. It turns the choices and the image's own
// metadata into the property dictionary handed to imageio::ImageDestination, and remembers the
// last type chosen under "PreviousExportImageTypeKey".
//
// Use: auto options = KXExportOptionsView::exportOptionsViewWithMetadata(properties, type, depth);
// show it (the editor's Save As asks it in `ExportOptionsSheet`, after the save panel, with the
// type the panel chose), then write with options->type() and options->imageProperties().
#include "platform/foundation/Value.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class KXJRVSlider;
class QLabel;
class QStackedWidget;

class KXExportOptionsView : public QWidget {
  public:
    static constexpr const char* kPreviousExportImageTypeKey = "PreviousExportImageTypeKey";
    // Option pages.
    enum Page { kNoOptionsPage = 0, kQualityPage = 1, kTiffPage = 2 };
    // Steps of the quality between 0 and 1 that the slider's value is taken to.
    static constexpr int kQualitySteps = 1000;
    // The kit's slider is drawn for this height (its knob is as tall).
    static constexpr int kQualitySliderHeight = 16;

    // A view set up for the image's properties, a type (empty: the remembered one) and a depth (8
    // or 16). Never null: the layout is built in code.
    static std::unique_ptr<KXExportOptionsView>
    exportOptionsViewWithMetadata(const foundation::Dictionary& metadata, const std::string& saveType,
                                  int depth);
    KXExportOptionsView();
    ~KXExportOptionsView() override;

    void initializeWithMetadata(const foundation::Dictionary& metadata, const std::string& type, int depth);
    // The type a view starts on when asked for `requested`: it when writable here, else the one
    // remembered when that is, else JPEG.
    static std::string initialType(const std::string& requested);
    // Whether the type's page has anything to choose.
    static bool typeHasOptions(const std::string& type);

    // The writable types: what the image layer can write, in its order, less the ten types the
    // program does not offer.
    static const std::vector<std::string>& saveTypes();
    // One display name per save type, same order.
    static const std::vector<std::string>& readableSaveTypes();

    const std::string& type() const { return _type; }
    const foundation::Dictionary& metadata() const { return _metadata; }
    // 16 for TIFF with 16 bits chosen and for JPEG 2000, else 8.
    int depth() const;
    bool showsDepthsSelection() const { return _showsDepthsSelection; }
    void setShowsDepthsSelection(bool shows);
    // The type menu and its label; hidden where the type is chosen elsewhere.
    bool showsTypeSelection() const;
    void setShowsTypeSelection(bool shows);
    // What the writer receives: the metadata, a "{TIFF}" dictionary, the quality (0.85 until the
    // slider moves), the TIFF compression and the depth of the moment.
    foundation::Dictionary imageProperties();
    void setImageProperties(const foundation::Dictionary& properties) { _imageProperties = properties; }

    // Menu and slider actions.
    void typeDidChange();
    void qualityDidChange();
    void compressionDidChange();

    QComboBox* popUpButton() const { return _popUpButton; }
    QStackedWidget* tabView() const { return _tabView; }
    KXJRVSlider* qualitySlider() const { return _qualitySlider; }
    QComboBox* compressionPopUpButton() const { return _compressionPopUpButton; }
    QComboBox* depthPopUpButton() const { return _depthPopUpButton; }
    QLabel* depthTextField() const { return _depthTextField; }

  private:
    void createView();
    foundation::Dictionary& properties(); // built on first use

    QLabel* _popUpTextField = nullptr;
    QComboBox* _popUpButton = nullptr;
    QStackedWidget* _tabView = nullptr;
    KXJRVSlider* _qualitySlider = nullptr;
    QComboBox* _compressionPopUpButton = nullptr;
    QComboBox* _depthPopUpButton = nullptr;
    QLabel* _depthTextField = nullptr;

    std::string _type;
    foundation::Dictionary _metadata;
    std::optional<foundation::Dictionary> _imageProperties;
    bool _showsDepthsSelection = true;
};
