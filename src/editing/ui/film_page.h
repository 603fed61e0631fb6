// The "Film" page: the film type ("As Shot" takes the camera's picture
// settings) and its customisation: saturation, tint, edge enhance,
// contrast, noise reduction and, for Black & White, the monochrome filter;
// saved and loaded as ".fsf".
#pragma once

#include <array>

#include "editing/ui/page_base.h"

class QComboBox;
class QPushButton;

namespace lumidesk {

class CFilmPage : public CPageBase {
    Q_OBJECT
public:
    enum Slider : int { kSaturation, kTint, kEdge, kContrast, kNoise, kSliderCount };

    explicit CFilmPage(QWidget* parent = nullptr);

    void OnDeveloped(int flags, const ENHANCE_PARAM& record) override;
    void ShowParameters(bool reset, const ENHANCE_PARAM& record) override;
    void EnableControls(bool enable) override;

    QComboBox* filmList() const { return film_; }
    QComboBox* filterList() const { return filter_; }
    CSliderBinder* slider(Slider s) const { return sliders_[s]; }
    // The film type code of the list's position.
    int filmType() const;

    void SaveFile();
    void LoadFile();

private:
    void OnFilmChosen(int position);
    void ShowSettings(int filmType, const ENHANCE_PARAM& values);
    void SelectFilm(int filmType);

    QComboBox* film_ = nullptr;
    QComboBox* filter_ = nullptr;
    std::array<CSliderBinder*, kSliderCount> sliders_{};
    QPushButton* save_ = nullptr;
    QPushButton* load_ = nullptr;
    bool enabled_ = false;
};

}  // namespace lumidesk
