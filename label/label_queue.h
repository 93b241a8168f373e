// A label handed to a CUPS queue through libcups: the queue asked first (a stopped queue would
// hold the job until someone starts it, long after the tracker has gone), then one job of one PDF
// document. The server is the one libcups is set to (CUPS_SERVER, client.conf, else the local one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// "printed" once the queue has taken the job, or "failed: <reason>": "no queue NAME", "the queue
// NAME is stopped", "the queue NAME is rejecting jobs", or the server's own reason.
std::string PrintLabel(const std::string& queue, const std::string& title, std::string_view pdf);

// The server's queues, its default one first; empty when the server cannot be reached (a name is
// still typed then, and checked label by label).
std::vector<std::string> QueueNames();

}  // namespace corvel
