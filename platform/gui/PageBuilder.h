// Turns what the browser control is asked to show into a rich-text document:
// a local page read from disk, a picture wrapped in a page of its own, or a
// blank page. Every picture of a local file becomes a slot of the picture
// loader: its box gets its final size before the first layout (read from the
// picture's header when the page does not give it, widened by the space
// HSPACE and VSPACE ask for), and its source is replaced by the slot's address.
#pragma once

#include <QString>
#include <QTextDocument>
#include <QUrl>
#include <optional>
#include <vector>

#include "platform/gui/PictureLoader.h"

namespace pictaro::gui {

// Pages larger than this are not shown.
constexpr qint64 MaxPageBytes = 64 * 1024 * 1024;

// The address a slot's picture is asked for with; and back.
QUrl SlotUrl(int slot);
std::optional<int> SlotOfUrl(const QUrl& url);

// Whether a local file is shown as a page (by its extension) rather than as
// a picture.
bool IsPageFile(const QString& path);

// The page text of a local page file; nothing when it cannot be read or is
// too large. Its pictures' sources are marked with the space they ask for.
std::optional<QString> ReadPageFile(const QString& path);

// The page of our own that shows a picture file at its own size.
QString PicturePage(const QUrl& picture);
// The page of our own that shows a picture file in a box of the size given,
// centred across the page.
QString ViewerPage(const QUrl& picture, QSize box);
// The box a picture of its own size gets on a page that gives it no size:
// that size, within the sides a box may have (the broken mark's box when it
// is no picture).
QSize PictureBox(QSize own);
// The box of a picture of its own size in a room: the picture's size, or,
// with fit, scaled down with its proportions kept when larger than the room;
// never smaller than 1 x 1.
QSize ViewerBox(QSize own, QSize room, bool fit);

// Gives every picture of doc (just filled from base) its box and slot, and
// returns the slots, numbered as SlotUrl numbers them.
std::vector<TPictureSlot> PreparePictures(QTextDocument& doc, const QUrl& base);

}  // namespace pictaro::gui
