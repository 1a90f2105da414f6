// The block of the "HTML Format" clipboard format: a header of NAME:VALUE lines
// (Version, StartHTML, EndHTML, StartFragment, EndFragment as 0-based byte
// offsets into the block, and SourceURL), then the HTML document, in which the
// fragment is the piece of HTML that was copied or dragged.
#pragma once

#include <string>
#include <string_view>

namespace pictaro::platform {

// The block for html. When html already marks its fragment with the comments
// <!--StartFragment--> and <!--EndFragment-->, it is the document and the
// marks give the fragment; otherwise all of html is the fragment, wrapped in a
// document of its own. SourceURL is left out when sourceUrl is empty; line
// breaks and "<" in it are dropped, so it cannot end the header early.
std::string MakeHtmlFormat(std::string_view html, std::string_view sourceUrl);

}  // namespace pictaro::platform
