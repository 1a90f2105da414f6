#include "html/AbsUrl.h"

#include <algorithm>
#include <array>

#include "platform/Text.h"

namespace pictaro {
namespace {

// Takes the text after the first delim off s and returns it; s keeps the text
// before delim. Returns empty and leaves s alone when s has no delim.
std::string_view CutAfter(std::string_view& s, char delim) {
  const size_t at = s.find(delim);
  if (at == std::string_view::npos) return {};
  const std::string_view after = s.substr(at + 1);
  s = s.substr(0, at);
  return after;
}

// The path from `from` to the end of s is cleared of "." segments. s[from] is
// the temporary "/" put in front of the path, which is never removed. A "/./"
// is always completed by the last character kept and the next two, so one pass
// that drops "./" after a kept "/" removes them all, earliest first. The pass
// begins at firstDot, the first "/." of the path: nothing before it changes.
void RemoveDotSegments(std::string& s, size_t from, size_t firstDot) {
  size_t kept = std::max(from + 1, firstDot);
  for (size_t next = kept; next < s.size();) {
    if (s[kept - 1] == '/' && s[next] == '.' && next + 1 < s.size() && s[next + 1] == '/') {
      next += 2;
      continue;
    }
    s[kept++] = s[next++];
  }
  s.resize(kept);
  if (s.size() - from >= 2 && s.ends_with("/.")) s.pop_back();
}

// Each "/../" not at the start of the path, whose segment before it is not
// "..", is deleted together with that segment (the "/" before the segment
// stays). The path runs from `from` to the end of s. Deleting the earliest such
// "/../" and scanning again from the start is the same as deleting each one as
// soon as it is complete at the end of the text kept so far: what lies before
// it has no deletable "/../" left, and a deletion leaves the kept text ending
// with the "/" that was already there. As no "/../" is complete before
// firstDot, the first "/." of the path, the pass begins there.
void CollapseDoubleDotSegments(std::string& s, size_t from, size_t firstDot) {
  size_t kept = std::max(from, firstDot);
  for (size_t next = kept; next < s.size();) {
    s[kept++] = s[next++];
    const bool completesDoubleDot = kept - from >= 5 && s[kept - 1] == '/' && s[kept - 2] == '.' &&
                                    s[kept - 3] == '.' && s[kept - 4] == '/';
    if (!completesDoubleDot) continue;
    const size_t slash = kept - 4;
    const std::string_view segment = LastSegment(std::string_view(s).substr(from, slash - from));
    if (segment != "..") kept = slash - segment.size();
  }
  s.resize(kept);
}

// A path ending with "/.." loses its last segment before the "..", unless that
// segment is ".." itself.
void CollapseTrailingDoubleDot(std::string& s, size_t from) {
  const std::string_view path = std::string_view(s).substr(from);
  if (path.size() < 3 || !path.ends_with("/..")) return;
  const std::string_view segment = LastSegment(path.substr(0, path.size() - 3));
  if (segment != "..") s.resize(s.size() - 3 - segment.size());
}

// The first "/." of path. Paths hold far fewer dots than slashes, so the
// search goes from dot to dot.
size_t FindSlashDot(std::string_view path) {
  for (size_t dot = path.find('.', 1); dot != std::string_view::npos;
       dot = path.find('.', dot + 1)) {
    if (path[dot - 1] == '/') return dot - 1;
  }
  return std::string_view::npos;
}

// Merges the base path and the relative path into out and normalises the
// result there. The temporary "/" of the dot removal is written first; when
// the finished path does not begin with "/" it stays as the "/" always written
// before a path. Every dot segment begins with "/.", so a path without one
// (most links) is left as it is.
void AssignMergedPath(std::string& out, std::string_view basePath, std::string_view refPath) {
  out.clear();
  out.push_back('/');
  out.append(basePath.substr(0, basePath.size() - LastSegment(basePath).size()));
  out.append(refPath);
  const size_t firstDot = FindSlashDot(out);
  if (firstDot != std::string::npos) {
    RemoveDotSegments(out, 0, firstDot);
    CollapseDoubleDotSegments(out, 1, firstDot);
    CollapseTrailingDoubleDot(out, 1);
  }
  if (out.size() > 1 && out[1] == '/') out.erase(0, 1);
}

}  // namespace

// The scheme characters run up to the first ":" exactly when the first
// character that is not one of them is that ":"; most relative links stop
// this at their first few characters.
std::string_view SchemeOf(std::string_view text) {
  static constexpr std::array<bool, 256> SchemeCharacters = [] {
    std::array<bool, 256> characters{};
    for (int c = 0; c < 256; ++c) {
      characters[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '+' || c == '-' || c == '.';
    }
    return characters;
  }();
  size_t end = 0;
  while (end < text.size() && SchemeCharacters[static_cast<unsigned char>(text[end])]) ++end;
  if (end == 0 || end == text.size() || text[end] != ':') return {};
  return text.substr(0, end);
}

std::string_view LastSegment(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

TParsedUrl ParseUrl(std::string_view url) {
  TParsedUrl parts;
  std::string_view s = TrimBlanks(url);

  parts.Fragment = CutAfter(s, '#');

  parts.Scheme = SchemeOf(s);
  if (!parts.Scheme.empty()) s.remove_prefix(parts.Scheme.size() + 1);

  if (s.starts_with("//")) {
    s.remove_prefix(2);
    const size_t slash = s.find('/');
    parts.NetLoc = s.substr(0, slash);
    s = slash == std::string_view::npos ? std::string_view() : s.substr(slash);
  }

  parts.Query = CutAfter(s, '?');
  parts.Params = CutAfter(s, ';');
  parts.Path = s;
  return parts;
}

void AssignAbsoluteUrl(std::string& out, std::string_view ref, std::string_view base) {
  // An empty base, an empty reference and an absolute reference come back as given.
  if (base.empty()) {
    out.assign(ref);
    return;
  }

  TParsedUrl r = ParseUrl(ref);

  if (ref.empty()) {
    out.assign(base);
    return;
  }

  if (!r.Scheme.empty()) {
    out.assign(ref);
    return;
  }

  // A relative reference takes what it lacks from the base, from the left.
  const TParsedUrl b = ParseUrl(base);
  r.Scheme = b.Scheme;

  bool mergePaths = false;
  if (r.NetLoc.empty()) {
    r.NetLoc = b.NetLoc;
    if (r.Path.empty()) {
      r.Path = b.Path;
      if (r.Params.empty()) {
        r.Params = b.Params;
        if (r.Query.empty()) r.Query = b.Query;
      }
    } else if (!r.Path.starts_with('/')) {
      mergePaths = true;
    }
  }

  // A merged path is put together in a buffer kept per thread, so that out
  // is sized once, exactly (a new string is not allocated at all when the
  // result fits its own buffer).
  thread_local std::string merged;
  if (mergePaths) {
    AssignMergedPath(merged, b.Path, r.Path);
    r.Path = merged;
  }

  // The fragment of the reference is not written.
  const bool rootSlash = !r.Path.starts_with('/');
  out.clear();
  out.reserve((r.Scheme.empty() ? 0 : r.Scheme.size() + 1) +
              (r.NetLoc.empty() ? 0 : 2 + r.NetLoc.size()) + (rootSlash ? 1 : 0) + r.Path.size() +
              (r.Params.empty() ? 0 : 1 + r.Params.size()) +
              (r.Query.empty() ? 0 : 1 + r.Query.size()));
  if (!r.Scheme.empty()) out.append(r.Scheme).push_back(':');
  if (!r.NetLoc.empty()) out.append("//").append(r.NetLoc);
  if (rootSlash) out.push_back('/');
  out.append(r.Path);
  if (!r.Params.empty()) out.append(";").append(r.Params);
  if (!r.Query.empty()) out.append("?").append(r.Query);
}

std::string AbsoluteUrl(std::string_view ref, std::string_view base) {
  std::string result;
  AssignAbsoluteUrl(result, ref, base);
  return result;
}

}  // namespace pictaro
