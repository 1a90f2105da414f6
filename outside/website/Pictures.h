// The sample gallery's pictures, drawn: gradients, shapes, tiles and
// landscapes, each with a caption band. The same name always gives the same
// picture.
#pragma once

#include <QImage>
#include <QString>
#include <string>

namespace website {

enum class Motif { Gradient, Glow, Shapes, Circles, Stars, Checks, Stripes, Landscape, Lake, Logo };

QImage DrawPicture(Motif motif, int width, int height, const QString& caption,
                   const std::string& seedName);

// Saves the picture in the format of the file's extension (.gif, .jpg, .png).
bool SavePicture(const QImage& picture, const QString& path);

}  // namespace website
