/*
 * Pushing or popping only marks the cached URL stale; the next request resolves the top code base
 * once and keeps it.
 */
#include "html/BaseStack.h"

#include "html/AbsUrl.h"
#include "html/LinkText.h"

namespace pictaro {

void TBaseStack::PushCodeBase(std::string_view codeBase) {
  FCodeBases.push_back({codeBase, FDocument});
  FInnermostValid = false;
}

void TBaseStack::Pop() {
  if (FCodeBases.empty()) return;
  FCodeBases.pop_back();
  FInnermostValid = false;
}

std::string_view TBaseStack::Innermost() {
  if (FCodeBases.empty()) return FDocument;
  if (!FInnermostValid) {
    const CodeBase& top = FCodeBases.back();
    // This overwrites the string that earlier returned views point into, so such a view must not
    // be used after a later push or pop and a new request.
    FInnermost = AbsoluteUrl(AddSlash(top.Value), top.DocumentBase);
    FInnermostValid = true;
  }
  return FInnermost;
}

}  // namespace pictaro
