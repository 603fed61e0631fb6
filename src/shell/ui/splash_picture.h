// The splash picture, shown at start-up and in the About box. It is drawn
// once in code: a dark band with the product name and version.
#pragma once

#include <QImage>

namespace lumidesk {

const QImage& SplashPicture();

}  // namespace lumidesk
