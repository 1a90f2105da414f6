// pictaro-probe url TEXT [--modern-web]: the parts the program takes from an
// address, and whether it accepts it (with --modern-web, as it does when it
// follows https links). pictaro-probe resolve REF BASE: a link made absolute
// the way the page scanner does it.
#include <cstdio>
#include <string>

#include "html/AbsUrl.h"
#include "html/Url.h"
#include "shell/probe/Json.h"
#include "shell/probe/Probe.h"

namespace pictaro::probe {

namespace {

std::string UrlJson(const TUrl& url) {
  JsonWriter json;
  json.BeginObject();
  json.Key("Text").String(url.Text());
  json.Key("Scheme").Int(static_cast<int>(url.Scheme()));
  json.Key("User").String(url.User());
  json.Key("Password").String(url.Password());
  json.Key("Host").String(url.Host());
  json.Key("Port").Int(url.Port());
  json.Key("Dir").String(url.Dir());
  json.Key("FileName").String(url.FileName());
  json.Key("Query").String(url.Query());
  json.Key("HasUser").Bool(url.HasUser());
  json.Key("HasPassword").Bool(url.HasPassword());
  json.Key("RootedDir").Bool(url.RootedDir());
  json.Key("IsValid").Bool(url.IsValid());
  json.Key("SHPD").String(url.Compose("SHPD", true));
  json.EndObject();
  return json.Text();
}

void PrintLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int ProbeUrl(Args args) {
  const bool modernWeb = args.size() == 2 && args[1] == "--modern-web";
  if (args.size() != 1 && !modernWeb) {
    std::fputs("usage: pictaro-probe url TEXT [--modern-web]\n", stderr);
    return 2;
  }
  TUrl url;
  url.SetKnowsHttps(modernWeb);
  url.Parse(args[0]);
  PrintLine(UrlJson(url));
  return 0;
}

int ProbeResolve(Args args) {
  if (args.size() != 2) {
    std::fputs("usage: pictaro-probe resolve REF BASE\n", stderr);
    return 2;
  }
  JsonWriter json;
  json.String(AbsoluteUrl(args[0], args[1]));
  PrintLine(json.Text());
  return 0;
}

}  // namespace pictaro::probe
