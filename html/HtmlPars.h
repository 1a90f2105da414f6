// THtmlParser finds the links of an HTML page: it walks the text from tag to
// tag without building a tree, reads each tag's name and attributes, records
// the attributes that are links (resolved against the document's base), and
// returns the distinct links in a case-insensitive sorted order, each with the
// text of its last tag (or the text of the anchor around it). It never rejects
// input and never decodes character references. The scan runs on the first
// read of the results after the text or a setting changed.
//
// Positions are 0-based byte offsets into the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/LinkList.h"
#include "html/LinkTags.h"
#include "html/TagAttrs.h"
#include "html/TagList.h"

namespace pictaro {

class TBaseStack;

class THtmlParser {
 public:
  // The end position that never stops a scan.
  static constexpr std::size_t NoEndPos = std::string::npos;

  THtmlParser() = default;
  THtmlParser(const THtmlParser&) = delete;
  THtmlParser& operator=(const THtmlParser&) = delete;

  // Tag kinds whose link attributes are recorded; all twenty by default.
  [[nodiscard]] TParsableTagSet ParseTags() const { return FParseTags; }
  void SetParseTags(TParsableTagSet tags);
  // Whether links are resolved against the document base; true by default.
  [[nodiscard]] bool AbsoluteLinks() const { return FAbsoluteLinks; }
  void SetAbsoluteLinks(bool absolute);
  // Whether the pictures of responsive pages count too: every candidate of
  // SRCSET on IMG and SOURCE, and DATA-SRC and DATA-SRCSET on IMG (where lazy
  // loading keeps the real picture), each recorded with the tag text "<IMG>".
  // Off by default; only with IMG among ParseTags.
  [[nodiscard]] bool ResponsivePictures() const { return FResponsivePictures; }
  void SetResponsivePictures(bool responsive);
  // The document's URL, the base a scan starts with.
  [[nodiscard]] const std::string& BaseUrl() const { return FBaseUrl; }
  void SetBaseUrl(std::string_view url);

  // The page text. Setting it widens the window to the whole text (start 0, no
  // end) and empties the results, even for the same text.
  [[nodiscard]] const std::string& Html() const { return FHtml; }
  void SetHtml(std::string html);
  // The largest page file read; a larger one is no page (a video or an
  // archive linked as one).
  static constexpr std::uint64_t PageFileMax = std::uint64_t{32} << 20;

  // Reads a page file: lines (split at CR, LF or CR LF) joined with CR LF and
  // ended with CR LF, the text ending at the first NUL byte. A file larger
  // than PageFileMax is not read: the text becomes empty, so the page has no
  // links and no error stops the crawl. Throws pictaro::Exception when the
  // file cannot be read, keeping the previous text.
  void LoadFromFile(const std::string& fileName);

  // Attribute links count only for tags whose attributes end after StartPos.
  [[nodiscard]] std::size_t StartPos() const { return FStartPos; }
  void SetStartPos(std::size_t pos);
  // No search for a further tag begins at or after EndPos.
  [[nodiscard]] std::size_t EndPos() const { return FEndPos; }
  void SetEndPos(std::size_t pos);

  void ResetResults();
  // Runs the scan unless the results are current.
  void Scan();

  // The results, scanning first when needed. Indexes run from 0 to
  // LinkCount() - 1 in sorted order; others throw "List index out of bounds (%d)".
  [[nodiscard]] int LinkCount();
  [[nodiscard]] const std::string& LinkUrl(int index);
  [[nodiscard]] const std::string& LinkTag(int index);

 private:
  // The scanner.
  bool SkipTo(char c);
  void SkipPast(std::string_view text);
  void SkipWhite();
  std::string_view ReadName();
  std::string_view ReadValue();
  bool NextTag();
  void ParseTag(TBaseStack& bases);
  void ScanTags(TBaseStack& bases);

  // What a tag does once its attributes are read.
  void ActOnTag(TBaseStack& bases);
  bool IsRobotsNoIndex() const;
  void RecordAttributeLinks(TBaseStack& bases);
  void CloseAnchor();
  void AddLink(std::string_view link, bool inner, TBaseStack& bases);
  void AddPicture(std::string_view link, TBaseStack& bases);
  std::string_view Recorded(std::string_view link, bool inner, TBaseStack& bases);
  void AddLinkList(std::string_view links, char separator, bool inner, TBaseStack& bases);
  void CheckIndex(int index);

  std::string FHtml;
  TLinkList FLinkList;
  TTagList FTagList;
  bool FParsed = false;
  TParsableTagSet FParseTags = TParsableTagSet::All();
  bool FAbsoluteLinks = true;
  bool FResponsivePictures = false;
  std::string FBaseUrl;
  std::size_t FStartPos = 0;
  std::size_t FEndPos = 0;
  bool FNoIndex = false;
  std::size_t FPos = 0;
  TTagName FTagName = TTagName::tnOther;  // the tag being read
  TTagAttrs FAttrs;
  int FAnchorTag = -1;
  std::string FAnchorText;
  std::string FLink;  // the link being recorded
};

}  // namespace pictaro
