// "Save All" and "Load All" of the Processing Parameters menu: the white
// balance, film, vignetting, tone curves and levels of the preview's set in
// one ".bsf" file (the exposure compensation stays out). Loading shows the
// set on every panel and applies it as one undoable change.
#pragma once

class QWidget;

namespace lumidesk {

class IParamChangeSink;

class CWholeSetCommands {
public:
    static void SaveAll(QWidget* parent, const IParamChangeSink& preview);
    static void LoadAll(QWidget* parent, IParamChangeSink& preview);
};

}  // namespace lumidesk
