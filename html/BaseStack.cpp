#include "html/BaseStack.h"

#include "html/AbsUrl.h"
#include "html/LinkText.h"

namespace pictaro {

void TBaseStack::PushCodeBase(std::string_view codeBase) {
  codeBases_.push_back({codeBase, document_});
  innermostValid_ = false;
}

void TBaseStack::Pop() {
  if (codeBases_.empty()) return;
  codeBases_.pop_back();
  innermostValid_ = false;
}

std::string_view TBaseStack::Innermost() {
  if (codeBases_.empty()) return document_;
  if (!innermostValid_) {
    const CodeBase& top = codeBases_.back();
    innermost_ = AbsoluteUrl(AddSlash(top.Value), top.DocumentBase);
    innermostValid_ = true;
  }
  return innermost_;
}

}  // namespace pictaro
