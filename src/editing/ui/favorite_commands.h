// The two favourites commands of the Processing Parameters menu: "Register
// to Favorite Parameters" opens the Register dialog for the images the set
// is registered from; "Apply from Favorite Parameters" opens the Apply
// dialog and applies the chosen set through the change sink as one undoable change.
#pragma once

#include <string>
#include <vector>

#include "editing/favorite_picture.h"
#include "shared/enhance_param.h"

class QWidget;

namespace lumidesk {

class IParamChangeSink;

class CFavoriteCommands {
public:
    // The favourites file of the user.
    static std::string FilePath();
    // The number of favourites in the file (0 when absent or foreign).
    static int ReadCount();

    // Opens the Register dialog for 1 to 3 sources and the set to register.
    // Nothing happens when there is no source or any source file is missing.
    // True when the dialog was shown.
    static bool Register(QWidget* parent, const std::vector<FavoriteSource>& sources, const ENHANCE_PARAM& record);

    // Opens the Apply dialog; "Apply" shows the chosen set on every panel and
    // applies it as a whole set with an undo entry. True when a set was applied.
    static bool Apply(QWidget* parent, IParamChangeSink& preview);
};

}  // namespace lumidesk
