// pictaro-probe project FILE: a Project.dat as the program loads it.
#include <cstdio>

#include "projects/Proj.h"
#include "shell/probe/Json.h"
#include "shell/probe/Probe.h"

namespace pictaro::probe {

namespace {

void WriteLink(JsonWriter& json, const TLink& link) {
  json.BeginObject();
  json.Key("Url").String(link.Url);
  json.Key("Level").Int(link.Level);
  json.Key("JobId").String(link.JobId);
  json.Key("Done").Bool(link.Done);
  json.EndObject();
}

std::string ProjectJson(const TProj& proj) {
  JsonWriter json;
  json.BeginObject();
  json.Key("ScanUpper").Bool(proj.ScanUpper);
  json.Key("MaxLevels").Int(proj.MaxLevels);
  json.Key("MaxPages").Int(proj.MaxPages);
  json.Key("MaxImages").Int(proj.MaxImages);
  json.Key("CurrPages").Int(proj.CurrPages);
  json.Key("CurrImages").Int(proj.CurrImages);
  json.Key("Links").BeginArray();
  for (const TLink& link : proj.Links) WriteLink(json, link);
  json.EndArray();
  json.EndObject();
  return json.Text();
}

}  // namespace

// A load error propagates: the probe prints its message and exits with 1.
int ProbeProject(Args args) {
  if (args.size() != 1) {
    std::fputs("usage: pictaro-probe project FILE\n", stderr);
    return 2;
  }
  const auto proj = LoadProject(std::string(args[0]));
  std::printf("%s\n", ProjectJson(*proj).c_str());
  return 0;
}

}  // namespace pictaro::probe
