// pictaro-make-site OUTDIR: draws the sample gallery into the site folder
// OUTDIR: "sample.html", a page per topic in gallery/, two pages below each
// topic, one page further down for some, and the pictures they show (GIF, JPEG
// and PNG) in pictures/. The sample project (2 levels, 20 pages, 60 pictures)
// takes every page and picture down to the second level and nothing below.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "outside/website/Pictures.h"

namespace website {
namespace {

// Holds bare pointers and owns no text: the strings must outlive the set. Literals do; a prefix
// put together at run time has to be kept in a variable.
struct PictureSet {
  const char* Prefix;  // file names: Prefix-1.ext, Prefix-2.ext ...
  Motif Kind;
  // Written with its dot. It picks the file format in SavePicture and the picture's size in
  // SiteWriter::Pictures.
  const char* Ext;
  int Count;
  const char* Caption;  // Caption 1, Caption 2 ...
};

struct SubPage {
  const char* Name;  // gallery/<topic>/<Name>.html
  const char* Title;
  PictureSet Pictures;
  bool Deeper;  // it links to one more page, a level further down
};

struct Topic {
  const char* Name;  // gallery/<Name>.html; its pictures in pictures/<Name>/
  const char* Title;
  const char* Intro;
  PictureSet Pictures;
  SubPage Subs[2];
};

// The pictures of a topic and of its subpages share one folder, so prefixes must differ within a
// topic or files would overwrite each other. The counts must fit the sample project: down to the
// second level there are 1 + 4 + 8 = 13 generated pages and 3 + 4 * 5 + 8 * 3 = 47 pictures,
// within its 20 and 60. The deeper pages lie on the third level and do not count.
const Topic Topics[] = {
    {"gradients",
     "Gradients",
     "Colour running into colour, photographed as JPEG pictures.",
     {"gradient", Motif::Gradient, ".jpg", 5, "Gradient"},
     {{"dawn", "Dawn", {"dawn", Motif::Glow, ".jpg", 3, "Dawn"}, true},
      {"dusk", "Dusk", {"dusk", Motif::Glow, ".png", 3, "Dusk"}, false}}},
    {"shapes",
     "Shapes",
     "Circles, squares and triangles, saved as PNG pictures.",
     {"shape", Motif::Shapes, ".png", 5, "Shapes"},
     {{"circles", "Circles", {"circles", Motif::Circles, ".png", 3, "Circles"}, true},
      {"stars", "Stars", {"stars", Motif::Stars, ".gif", 3, "Stars"}, false}}},
    {"tiles",
     "Tiles",
     "Patterns of few colours, the kind GIF pictures were made for.",
     {"tile", Motif::Checks, ".gif", 5, "Tiles"},
     {{"checks", "Checks", {"checks", Motif::Checks, ".gif", 3, "Checks"}, true},
      {"stripes", "Stripes", {"stripes", Motif::Stripes, ".gif", 3, "Stripes"}, false}}},
    {"landscapes",
     "Landscapes",
     "Hills under a low sun, as JPEG pictures.",
     {"landscape", Motif::Landscape, ".jpg", 5, "Landscape"},
     {{"hills", "Hills", {"hills", Motif::Landscape, ".jpg", 3, "Hills"}, true},
      {"lakes", "Lakes", {"lakes", Motif::Lake, ".jpg", 3, "Lakes"}, false}}},
};

// One picture of each format. With a count of 1 the caption stays plain "Welcome", while the file
// name still gets its number, as in welcome-shapes-1.png.
const PictureSet SamplePictures[] = {
    {"welcome-shapes", Motif::Shapes, ".png", 1, "Welcome"},
    {"welcome-stripes", Motif::Stripes, ".gif", 1, "Welcome"},
    {"welcome-landscape", Motif::Landscape, ".jpg", 1, "Welcome"},
};

// Writes everything below one root folder and remembers whether anything failed. A failure does
// not stop the work: the remaining files are still written, and main turns the flag into the exit
// status.
class SiteWriter {
 public:
  explicit SiteWriter(QString root) : FRoot(std::move(root)) {}

  bool Failed() const { return FFailed; }

  // Draws the pictures of a set into pictures/<folder>/ and returns their HTML,
  // for a page `depth` folders below the site's root.
  std::string Pictures(const PictureSet& set, const std::string& folder, int depth) {
    std::string html;
    for (int i = 1; i <= set.Count; ++i) {
      const std::string file = std::string(set.Prefix) + "-" + std::to_string(i) + set.Ext;
      const std::string caption =
          set.Count == 1 ? set.Caption : std::string(set.Caption) + " " + std::to_string(i);
      const bool wide = std::string(set.Ext) == ".jpg";
      const int width = wide ? 480 : 400, height = wide ? 320 : 300;
      const std::string path = "pictures/" + folder + "/" + file;
      // The path below the root also seeds the drawing, so each picture differs from its
      // neighbours, and the choice of output folder has no influence on it. Renaming a file
      // changes its picture.
      Save(DrawPicture(set.Kind, width, height, QString::fromStdString(caption), path), path);
      // Shown at half the drawn size: a 480 by 320 JPEG is displayed at 240 by 160. Skipping the
      // first character of the extension turns ".jpg" into "jpg". Captions go into the markup
      // unescaped, so the tables must hold text that is valid HTML as it stands.
      html += "<figure><img src=\"" + Up(depth) + path + "\" width=\"" + std::to_string(width / 2) +
              "\" height=\"" + std::to_string(height / 2) + "\" alt=\"" + caption +
              "\"><figcaption>" + caption + " (" + (set.Ext + 1) + ")</figcaption></figure>\n";
    }
    return html;
  }

  void Logo() { Save(DrawPicture(Motif::Logo, 360, 96, "", "logo"), "pictures/pictaro-logo.png"); }

  // The depth must equal the number of folders in path, or the links break:
  // gallery/gradients/dawn.html has depth 2 and reaches ../../style.css. The style sheet, index
  // page and guest book are only linked to here, not written. Title and body are inserted as they
  // are.
  void Page(const std::string& path, int depth, const std::string& title, const std::string& body) {
    const std::string up = Up(depth);
    const std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
        " - Pictaro sample gallery</title>\n<link rel=\"stylesheet\" href=\"" + up +
        "style.css\">\n</head>\n<body>\n<p class=\"nav\"><a href=\"" + up +
        "index.html\">Pictaro</a> &middot; <a href=\"" + up +
        "sample.html\">Sample gallery</a> &middot; <a href=\"" + up +
        "Pictaro/guestbk.html\">Guest book</a></p>\n<h1>" + title + "</h1>\n" + body +
        "</body>\n</html>\n";
    Write(path, html);
  }

 private:
  // Depth 0 gives an empty string, which leaves links relative to the root; depth 3 gives
  // "../../../".
  static std::string Up(int depth) {
    std::string up;
    for (int i = 0; i < depth; ++i) up += "../";
    return up;
  }

  // The folder is made first, because saving does not create it; mkpath also succeeds when the
  // folder already exists.
  void Save(const QImage& picture, const std::string& path) {
    const QString full = FRoot + "/" + QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(full).path()) || !SavePicture(picture, full)) Fail(path);
  }

  // Replaces an existing file. A write that takes fewer bytes than the text has counts as a
  // failure.
  void Write(const std::string& path, const std::string& text) {
    const QString full = FRoot + "/" + QString::fromStdString(path);
    QFile file(full);
    if (!QDir().mkpath(QFileInfo(full).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()))
      Fail(path);
  }

  void Fail(const std::string& path) {
    std::fprintf(stderr, "pictaro-make-site: cannot write %s\n", path.c_str());
    FFailed = true;
  }

  QString FRoot;
  bool FFailed = false;
};

std::string Link(const std::string& href, const std::string& text) {
  return "<a href=\"" + href + "\">" + text + "</a>";
}

// Writes a topic's page and those below it. For "gradients" these are gallery/gradients.html at
// depth 1, gallery/gradients/dawn.html at depth 2 and gallery/gradients/dawn/more.html at depth 3.
// The topic's own page comes last, as its list of links grows while the subpages are made.
void WriteTopic(SiteWriter& site, const Topic& topic) {
  const std::string name = topic.Name;
  std::string body = "<p>" + std::string(topic.Intro) + "</p>\n<div class=\"gallery\">\n" +
                     site.Pictures(topic.Pictures, name, 1) + "</div>\n<h2>More " + topic.Title +
                     "</h2>\n<ul>\n";
  for (const SubPage& sub : topic.Subs) {
    body += "<li>" + Link(name + "/" + sub.Name + ".html", sub.Title) + "</li>\n";

    // The subpage lies in a folder named after the topic, beside the topic's page, so one step up
    // leads back to it.
    std::string subBody =
        "<p>" + Link("../" + name + ".html", std::string("Back to ") + topic.Title) +
        "</p>\n<div class=\"gallery\">\n" + site.Pictures(sub.Pictures, name, 2) + "</div>\n";
    if (sub.Deeper) {
      subBody += "<p>" +
                 Link(std::string(sub.Name) + "/more.html", std::string("Even more ") + sub.Title) +
                 " (one level further down: a project limited to two levels stops before it)</p>\n";
      // A named variable, because the set below keeps only a pointer into it. The added "-more"
      // gives names such as dawn-more-1.jpg, which cannot clash with the subpage's own dawn-1.jpg
      // in the same folder.
      const std::string morePrefix = std::string(sub.Name) + "-more";
      const PictureSet more{morePrefix.c_str(), sub.Pictures.Kind, sub.Pictures.Ext, 2, sub.Title};
      site.Page("gallery/" + name + "/" + sub.Name + "/more.html", 3,
                std::string("Even more ") + sub.Title,
                "<div class=\"gallery\">\n" + site.Pictures(more, name, 3) + "</div>\n");
    }
    site.Page("gallery/" + name + "/" + sub.Name + ".html", 2, sub.Title, subBody);
  }
  body += "</ul>\n";
  site.Page("gallery/" + name + ".html", 1, topic.Title, body);
}

void WriteSample(SiteWriter& site) {
  std::string body =
      "<p>A gallery made for trying Pictaro: start a project at this page with two levels, "
      "twenty pages and sixty pictures (the <b>Create sample project</b> command does exactly "
      "that) and it collects every picture of the pages below, in GIF, JPEG and PNG.</p>\n"
      "<div class=\"gallery\">\n";
  // The sample page lies in the root, hence depth 0; its pictures go to pictures/sample/.
  for (const PictureSet& set : SamplePictures) body += site.Pictures(set, "sample", 0);
  body += "</div>\n<h2>Topics</h2>\n<ul>\n";
  for (const Topic& topic : Topics)
    body += "<li>" + Link(std::string("gallery/") + topic.Name + ".html", topic.Title) + "</li>\n";
  body += "</ul>\n<p>" + Link("notes.txt", "Notes on these pictures") +
          " (a text file: Pictaro takes neither pictures nor pages from it).</p>\n";
  site.Page("sample.html", 0, "Sample gallery", body);
}

}  // namespace
}  // namespace website

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: pictaro-make-site OUTDIR\n", stderr);
    return 2;
  }
  QGuiApplication app(argc, argv);  // fonts for the captions
  website::SiteWriter site(QString::fromLocal8Bit(argv[1]));
  site.Logo();
  website::WriteSample(site);
  for (const website::Topic& topic : website::Topics) website::WriteTopic(site, topic);
  // Status 1 means at least one file could not be written, each named on stderr; 2 is kept for
  // wrong usage.
  return site.Failed() ? 1 : 0;
}
