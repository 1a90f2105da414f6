// The base URLs of a running scan: the document base at the bottom, above it
// the code bases of the OBJECT and APPLET elements that are open, the innermost
// on top. A code base is resolved against the document base of the moment it
// was pushed, but only when a link asks for it, so deeply nested elements cost
// a few words each rather than a resolved URL each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

class TBaseStack {
 public:
  // The views must stay valid while the stack is used (they point into the page
  // and the parser's BaseUrl).
  explicit TBaseStack(std::string_view documentBase) : FDocument(documentBase) {}

  std::string_view Document() const { return FDocument; }
  // Replaces the document base; code bases already pushed keep theirs.
  void SetDocument(std::string_view base) { FDocument = base; }

  void PushCodeBase(std::string_view codeBase);
  // Removes the innermost code base; the document base is never removed.
  void Pop();
  // The innermost code base, resolved; the document base when none is open.
  std::string_view Innermost();

 private:
  struct CodeBase {
    std::string_view Value;         // as written
    std::string_view DocumentBase;  // the document base when it was pushed
  };

  std::string_view FDocument;
  std::vector<CodeBase> FCodeBases;
  std::string FInnermost;  // the top code base resolved, while FInnermostValid
  bool FInnermostValid = false;
};

}  // namespace pictaro
