#include "projects/Proj.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "projects/ComponentStream.h"

namespace pictaro {

// TLinks

TLink& TLinks::Add() { return FItems.emplace_back(); }

TLink& TLinks::AddUrl(std::string_view url) {
  TLink& link = Add();
  link.Url = url;
  return link;
}

TLink& TLinks::Items(int index) { return const_cast<TLink&>(std::as_const(*this).Items(index)); }

const TLink& TLinks::Items(int index) const {
  if (index < 0 || index >= Count())
    throw Exception(Format("List index out of bounds (%d)", index));
  return FItems[static_cast<std::size_t>(index)];
}

TLink* TLinks::FindUrl(std::string_view url) {
  const auto found = std::find_if(FItems.begin(), FItems.end(),
                                  [url](const TLink& link) { return link.Url == url; });
  return found == FItems.end() ? nullptr : &*found;
}

TLink* TLinks::FindJobId(std::string_view jobId) {
  const auto found = std::find_if(FItems.begin(), FItems.end(),
                                  [jobId](const TLink& link) { return link.JobId == jobId; });
  return found == FItems.end() ? nullptr : &*found;
}

namespace {

constexpr std::string_view ProjClassName = "TProj";
constexpr std::string_view LinkClassName = "TLink";
// Far above any real project (a link takes some 60 bytes in the file).
constexpr std::uint64_t MaxProjectFileBytes = std::uint64_t{256} << 20;

// Writing: the properties in their declaration order.

void WriteLink(ComponentWriter& writer, const TLink& link) {
  writer.WriteStringProperty("Url", link.Url);
  writer.WriteIntegerProperty("Level", link.Level);
  writer.WriteStringProperty("JobId", link.JobId);
  writer.WriteBooleanProperty("Done", link.Done);
}

void WriteLinks(ComponentWriter& writer, const TLinks& links) {
  writer.WriteShortString("Links");
  writer.WriteValueType(ValueType::vaCollection);
  for (const TLink& link : links) {
    writer.WriteValueType(ValueType::vaList);
    WriteLink(writer, link);
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
}

// Reading: properties come in any order; names match without regard to the case
// of ASCII letters.

template <class Object>
struct Property {
  std::string_view Name;
  void (*Read)(ComponentReader& reader, Object& object);
};

// One property: its name, then its value. A failure after the name names the
// object and the property ("Error reading TProj.MaxPages: Invalid property value").
template <class Object, std::size_t N>
void ReadProperty(ComponentReader& reader, std::string_view objectName, Object& object,
                  const Property<Object> (&properties)[N]) {
  const std::string name = reader.ReadShortString();
  try {
    const auto* property =
        std::find_if(std::begin(properties), std::end(properties),
                     [&](const auto& p) { return EqualsIgnoringCase(p.Name, name); });
    if (property == std::end(properties)) throw Exception("Property does not exist");
    property->Read(reader, object);
  } catch (const Exception& error) {
    throw Exception(Format("Error reading %.*s.%s: %s", static_cast<int>(objectName.size()),
                           objectName.data(), name.c_str(), error.what()));
  }
}

constexpr Property<TLink> LinkProperties[] = {
    {"Url", [](ComponentReader& r, TLink& link) { link.Url = r.ReadString(); }},
    {"Level", [](ComponentReader& r, TLink& link) { link.Level = r.ReadInteger(); }},
    {"JobId", [](ComponentReader& r, TLink& link) { link.JobId = r.ReadString(); }},
    {"Done", [](ComponentReader& r, TLink& link) { link.Done = r.ReadBoolean(); }},
};

// The collection replaces the project's links: each item starts as a new link
// and takes the properties found up to its end. An integer in front of an item
// is read and ignored. No more than ProjectLinksMax items are taken.
void ReadLinks(ComponentReader& reader, TProj& proj) {
  reader.CheckValue(ValueType::vaCollection);
  proj.Links.Clear();
  while (!reader.EndOfList()) {
    if (reader.NextIsInteger()) reader.ReadInteger();
    reader.CheckValue(ValueType::vaList);
    if (proj.Links.Count() == ProjectLinksMax) throw Exception("Invalid property value");
    TLink& link = proj.Links.Add();
    while (!reader.EndOfList()) ReadProperty(reader, LinkClassName, link, LinkProperties);
    reader.ReadListEnd();
  }
  reader.ReadListEnd();
}

constexpr Property<TProj> ProjProperties[] = {
    {"Links", ReadLinks},
    {"ScanUpper", [](ComponentReader& r, TProj& proj) { proj.ScanUpper = r.ReadBoolean(); }},
    {"MaxLevels", [](ComponentReader& r, TProj& proj) { proj.MaxLevels = r.ReadInteger(); }},
    {"MaxPages", [](ComponentReader& r, TProj& proj) { proj.MaxPages = r.ReadInteger(); }},
    {"MaxImages", [](ComponentReader& r, TProj& proj) { proj.MaxImages = r.ReadInteger(); }},
    {"CurrPages", [](ComponentReader& r, TProj& proj) { proj.CurrPages = r.ReadInteger(); }},
    {"CurrImages", [](ComponentReader& r, TProj& proj) { proj.CurrImages = r.ReadInteger(); }},
};

}  // namespace

std::string WriteProject(const TProj& proj) {
  ComponentWriter writer;
  writer.WriteSignature();
  writer.WriteShortString(ProjClassName);
  writer.WriteShortString("");  // the project component has no name
  WriteLinks(writer, proj.Links);
  writer.WriteBooleanProperty("ScanUpper", proj.ScanUpper);
  writer.WriteIntegerProperty("MaxLevels", proj.MaxLevels);
  writer.WriteIntegerProperty("MaxPages", proj.MaxPages);
  writer.WriteIntegerProperty("MaxImages", proj.MaxImages);
  writer.WriteIntegerProperty("CurrPages", proj.CurrPages);
  writer.WriteIntegerProperty("CurrImages", proj.CurrImages);
  writer.WriteListEnd();  // end of the properties
  writer.WriteListEnd();  // no owned components
  return writer.Bytes();
}

std::unique_ptr<TProj> ReadProject(std::string_view bytes) {
  ComponentReader reader(bytes);
  // 1. The signature.
  reader.ReadSignature();
  // 2. The class to construct: the project is the only one.
  const std::string className = reader.ReadShortString();
  if (className != ProjClassName) throw Exception(Format("Class %s not found", className.c_str()));
  // 3. The component name; an object without one is named by its class in messages.
  const std::string componentName = reader.ReadShortString();
  const std::string_view objectName = componentName.empty() ? ProjClassName : componentName;
  auto proj = std::make_unique<TProj>();
  // 4. The properties, up to the end of their list.
  while (!reader.EndOfList()) ReadProperty(reader, objectName, *proj, ProjProperties);
  reader.ReadListEnd();
  // 5. The owned components: the project never has any.
  if (!reader.EndOfList()) throw Exception("Invalid stream format");
  reader.ReadListEnd();
  return proj;
}

void SaveProject(const TProj& proj, const std::string& fileName) {
  if (!platform::WriteFileAtomic(fileName, WriteProject(proj), true))
    throw Exception(Format("Cannot create file %s", fileName.c_str()));
}

std::unique_ptr<TProj> LoadProject(const std::string& fileName) {
  std::string bytes;
  if (!platform::ReadWholeFile(fileName, bytes, MaxProjectFileBytes))
    throw Exception(Format("Cannot open file %s", fileName.c_str()));
  return ReadProject(bytes);
}

}  // namespace pictaro
