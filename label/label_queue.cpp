#include "label/label_queue.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "label/label_text.h"

namespace corvel {
namespace {

// A label is waited for only briefly (LABEL_WAIT): a server that does not answer soon is failed.
constexpr int CONNECT_MS = 3000;
constexpr double REQUEST_SECONDS = 10;

using Connection = std::unique_ptr<http_t, decltype(&httpClose)>;
using Response = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

std::string Failed(const std::string& reason) {
  return "failed: " + reason;
}

std::string ServerError() {
  return Failed(cupsLastErrorString());
}

// What the queue says of itself; empty when it will take a job now.
std::string QueueRefusal(http_t* http, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const WANTED[] = {"printer-state", "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                WANTED);
  const Response response(cupsDoRequest(http, request, "/"), &ippDelete);
  if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return Failed("no queue " + queue);
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return ServerError();
  ipp_attribute_t* accepting =
      ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting && !ippGetBoolean(accepting, 0)) {
    return Failed("the queue " + queue + " is rejecting jobs");
  }
  ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
  if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
    return Failed("the queue " + queue + " is stopped");
  }
  return {};
}

}  // namespace

std::string PrintLabel(const std::string& queue, const std::string& title, std::string_view pdf) {
  if (!IsQueueName(queue)) return Failed("no queue " + queue);
  const Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                     1, CONNECT_MS, nullptr),
                        &httpClose);
  if (!http) {
    return Failed(std::string("cannot reach the print server ") + cupsServer() + ": " +
                  std::strerror(errno));
  }
  httpSetTimeout(http.get(), REQUEST_SECONDS, nullptr, nullptr);
  if (std::string refusal = QueueRefusal(http.get(), queue); !refusal.empty()) return refusal;

  const int job = cupsCreateJob(http.get(), queue.c_str(), title.c_str(), 0, nullptr);
  if (job <= 0) return ServerError();
  const bool sent =
      cupsStartDocument(http.get(), queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) ==
          HTTP_STATUS_CONTINUE &&
      cupsWriteRequestData(http.get(), pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE &&
      cupsFinishDocument(http.get(), queue.c_str()) == IPP_STATUS_OK;
  if (!sent) {
    std::string reason = ServerError();
    // A job left without its document would wait in the queue for ever.
    cupsCancelJob2(http.get(), queue.c_str(), job, 0);
    return reason;
  }
  return "printed";
}

std::vector<std::string> QueueNames() {
  // The server libcups is set to alone: without a connection of its own, cupsGetDests2 would
  // also wait for printers announced on the network.
  const Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                     1, CONNECT_MS, nullptr),
                        &httpClose);
  std::vector<std::string> names;
  if (!http) return names;
  httpSetTimeout(http.get(), REQUEST_SECONDS, nullptr, nullptr);
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http.get(), &dests);
  for (int i = 0; i < count; ++i) {
    // One entry a queue: its instances (lpoptions) print on the same queue.
    if (dests[i].instance != nullptr) continue;
    const auto place = dests[i].is_default ? names.begin() : names.end();
    names.insert(place, dests[i].name);
  }
  cupsFreeDests(count, dests);
  return names;
}

}  // namespace corvel
