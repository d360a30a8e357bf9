#pragma once
// The adjustments panel: seventeen sliders bound to the adjustment effect's parameters, the levels
// control over the photo's histogram with its gamma knob, four tabs of slider groups, and apply,
// cancel, mask brush and mask visibility. It renders nothing: each change records which adjustment
// moved (`activeSlider`) and asks the editor to render again.
#include "editor/DSSUISliderDelegate.h"
#include "editor/HistogramTables.h"

#include <QFutureWatcher>
#include <QWidget>
#include <array>
#include <vector>

class HistogramSlider;
class KXButton;
class KXSlider;
class PostProcessParameter;
class QLabel;
class SuperFilterToolbarViewControllerDelegate;

class SuperFilterToolbarViewController : public QWidget, public DSSUISliderDelegate {
    Q_OBJECT
  public:
    static constexpr int kWidth = 360, kHeight = 300;
    // Slider positions in `sliders()`: the adjustment table's order.
    enum SliderIndex {
        kRedSlider,
        kGreenSlider,
        kBlueSlider,
        kContrastSlider,
        kSaturationSlider,
        kHueSlider,
        kTemperatureSlider,
        kShadowsAmountSlider,
        kShadowsWidthSlider,
        kHighlightsAmountSlider,
        kHighlightsWidthSlider,
        kBrightnessSlider,
        kSharpenAmountSlider,
        kSharpenRadiusSlider,
        kDenoiseSlider,
        kDenoiseRadiusSlider,
        kExposureSlider,
        kSliderCount
    };
    enum Tab { kAdjustTab, kLevelsTab, kSharpenTab, kShadowsTab };

    explicit SuperFilterToolbarViewController(QWidget* parent = nullptr);
    ~SuperFilterToolbarViewController() override;

    SuperFilterToolbarViewControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(SuperFilterToolbarViewControllerDelegate* delegate) { _delegate = delegate; }
    // The adjustment effect's twenty parameters (owned by the effect).
    const std::vector<PostProcessParameter*>& params() const { return _params; }
    void setParams(std::vector<PostProcessParameter*> params) { _params = std::move(params); }
    PostProcessParameter* param1() const { return _param1; }
    void setParam1(PostProcessParameter* p) { _param1 = p; }
    PostProcessParameter* param2() const { return _param2; }
    void setParam2(PostProcessParameter* p) { _param2 = p; }

    void setTitle(const QString& title);
    void validateSliders();
    void restoreDefaults();
    bool filterParamsNotDefault() const;
    bool checkIsValuesChanged() const;
    void validateButtons();
    void disableApplyCancel(bool disable);
    // Counts the delegate's picture on a worker; the levels control shows the counts when they
    // arrive on the main thread. A newer request supersedes one still running.
    void reloadHistogram();
    // The counts shown now (all zero until the first request is delivered).
    const HistogramTables& histogram() const { return _histogram; }
    bool isHistogramPending() const { return _histogramWatcher.isRunning(); }
    // Sets the black and white points from the shown counts (see `autoLevels`) and renders once.
    void autoAdjustButtonClick();
    // Black and white points in levels units: the tones that leave `kAutoClipShare` of the pixels
    // darker and lighter; {0, 255} for an empty table.
    static constexpr double kAutoClipShare = 0.001;
    static std::pair<int, int> autoLevels(const HistogramTables::Table& tones);
    // The levels control's position (points) whose handle value reaches `level`.
    static double handlePositionForLevel(double level);
    // Where the levels handles rest: values 4.25 and 249.9.
    static constexpr double kLevelsBlackRest = 5, kLevelsWhiteRest = 294;
    void normalizeGammaValue();
    void updatePositionOfGammaSliderWithHighBoundVal(float high, float low, int64_t mode);
    void selectTab(Tab tab);
    void applyButtonClick();
    void cancelButtonDidClick();
    void drawButtonClick();
    void hideMaskButtonClick();
    // The small-size toggle: its state 1 (as it starts) is the full panel, 0 the small one, which
    // fades out the title and Cancel. A state that agrees with the size does nothing.
    void smallSizeClick();

    // The slider actions by their code (see `activeSlider`).
    void sliderValueChanged(int index);

    int64_t activeSlider() const { return _activeSlider; }
    float gammaSliderPositionBetweenBoundsSliders() const {
        return m_gammaSliderPositionBetweenBoundsSliders;
    }
    HistogramSlider* histogramSlider() const { return _histogramSlider; }
    KXSlider* slider(int index) const { return _sliders[size_t(index)]; }
    // The gamma knob over the levels control.
    QWidget* gammaKnob() const;
    KXButton* applyButton() const { return _applyButton; }
    KXButton* cancelButton() const { return _cancelButton; }
    KXButton* drawButton() const { return _drawButton; }
    KXButton* hideMaskButton() const { return _hideMaskButton; }
    KXButton* autoAdjustButton() const { return _autoAdjustHistogramButton; }
    KXButton* smallSizeButton() const { return _smallSizeButton; }
    KXButton* tabButton(Tab tab) const { return _tabButtons[size_t(tab)]; }
    QWidget* groupView(Tab tab) const;
    bool smallSize() const { return _smallSize; }

    // The levels control's messages.
    void valueDidChangedForButtonWithIndex(DSSUISlider* slider, uint64_t index) override;
    void valueIsChangingForButtonAtIndex(DSSUISlider* slider, uint64_t index) override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void showHistogram(const HistogramTables& histogram);
    // Moves the black and white handles to these positions (points), the gamma knob with them.
    void placeLevelsHandles(double black, double white);
    void defaultDenoise();
    void defaultSharpen();
    void turnOffAllTabs(Tab except);
    // lowX and highX of the levels track in this panel's coordinates, for the bounds' values.
    std::pair<float, float> trackX(float low, float high) const;

    SuperFilterToolbarViewControllerDelegate* _delegate = nullptr;
    std::vector<PostProcessParameter*> _params;
    PostProcessParameter* _param1 = nullptr;
    PostProcessParameter* _param2 = nullptr;
    std::array<KXSlider*, kSliderCount> _sliders{};
    HistogramSlider* _histogramSlider = nullptr;
    QLabel* _filterNameTextField = nullptr;
    QLabel* _autoAdjustHistogramTitle = nullptr;
    KXButton *_applyButton = nullptr, *_cancelButton = nullptr, *_drawButton = nullptr,
             *_hideMaskButton = nullptr;
    KXButton* _autoAdjustHistogramButton = nullptr;
    KXButton* _smallSizeButton = nullptr;
    std::array<KXButton*, 4> _tabButtons{};
    std::array<QWidget*, 4> _groups{};
    int64_t _activeSlider = 0;
    bool _noNeedReloadPreview = false;
    bool _smallSize = false;
    float m_gammaSliderPositionBetweenBoundsSliders = 0.5f;
    float m_gammaSliderPositionBetweenBoundsSlidersTemporary = 0.5f;
    HistogramTables _histogram;
    QFutureWatcher<HistogramTables> _histogramWatcher;
};
