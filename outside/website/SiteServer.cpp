/*
 * Connects the HTTP library to the file rules of SiteFiles. A request first passes the method
 * check, then Serve parses its path, reads the file and turns the SiteStatus into a response.
 * Serve sets only a status for a refusal or a missing file, and the error handler adds the page
 * body. The root folder is opened once in the constructor and its descriptor is shared by all
 * requests. Bind must succeed before Listen is called.
 */
#include "outside/website/SiteServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "outside/website/SiteFiles.h"

namespace website {

namespace {

const char* ReasonOf(int status) {
  switch (status) {
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    default:
      return "Error";
  }
}

// A path for a Location header: bytes other than unreserved ones and "/"
// percent-encoded.
std::string EncodePath(const std::string& path) {
  std::string encoded;
  // The unsigned type matters: a negative char would be widened to a long run of F digits and not
  // fit the escape. A space becomes "%20".
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      // Room for "%", two digits and the terminating NUL.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      encoded += escape;
    }
  }
  return encoded;
}

}  // namespace

SiteServer::SiteServer(const std::string& root) {
  FRootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A constructor that throws gets no destructor call, but here there is no descriptor to close
  // yet.
  if (FRootFd < 0) throw std::runtime_error("No site folder " + root);

  // Only GET and HEAD: every other method is answered before any routing.
  FServer.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (request.method == "GET" || request.method == "HEAD")
      return httplib::Server::HandlerResponse::Unhandled;
    response.status = 405;
    response.set_header("Allow", "GET, HEAD");
    return httplib::Server::HandlerResponse::Handled;
  });
  // The library sends HEAD requests through the GET handlers too, so this one pattern covers both
  // methods.
  FServer.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Serve(request, response);
  });
  // Called by the library for statuses of 400 and above, so the 405 set above gets its page here
  // as well.
  FServer.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    const std::string reason = ReasonOf(response.status);
    response.set_content("<!DOCTYPE html>\n<html><head><title>" + reason +
                             "</title></head><body><h1>" + std::to_string(response.status) + " " +
                             reason + "</h1></body></html>\n",
                         "text/html; charset=utf-8");
  });
}

SiteServer::~SiteServer() {
  // The server is stopped before the descriptor that Serve reads from is closed.
  FServer.stop();
  if (FRootFd >= 0) close(FRootFd);
}

bool SiteServer::Bind(int port) {
  if (port == 0) {
    // The library returns the port it took, or a negative number on failure.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    return FPort > 0;
  }
  if (!FServer.bind_to_port("127.0.0.1", port)) return false;
  FPort = port;
  return true;
}

void SiteServer::Listen() { FServer.listen_after_bind(); }

void SiteServer::Stop() { FServer.stop(); }

void SiteServer::Serve(const httplib::Request& request, httplib::Response& response) const {
  const std::optional<SitePath> path = ParseSitePath(request.path);
  if (!path) {
    response.status = 403;
    return;
  }
  const SiteFile file = ReadSiteFile(FRootFd, *path, MaxFileSize);
  switch (file.Status) {
    case SiteStatus::Found:
      response.status = 200;
      // Tells browsers to keep to the declared type instead of guessing one from the contents.
      response.set_header("X-Content-Type-Options", "nosniff");
      response.set_content(file.Bytes, std::string(ContentTypeOf(file.Name)));
      return;
    case SiteStatus::IsFolder:
      // The final "/" makes relative links in the index page resolve inside the folder. The path
      // arrives decoded, so it is encoded again: "/my docs" becomes "/my%20docs/".
      response.set_redirect(EncodePath(request.path + "/"), 301);
      return;
    case SiteStatus::Refused:
      response.status = 403;
      return;
    case SiteStatus::NotFound:
      response.status = 404;
      return;
  }
}

}  // namespace website
