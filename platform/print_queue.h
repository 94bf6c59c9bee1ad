#pragma once
// A job sent raw to a print queue: the bytes go to the printer as they are (a label printer's own
// language). On Linux through CUPS's lp, run with an argument vector (no shell):
// lp -d QUEUE -o raw -o media=... -t TITLE; on Windows through the spooler with the RAW datatype.
#include <memory>
#include <string>
#include <string_view>

#include "util/error.h"

namespace codicebarre::platform {

// Whether the text can name a print queue: CUPS's names have no spaces, "/" or "#" (nor start
// with "-", which lp would take for an option); Windows' printers may have spaces and "\\server\"
// before them. No control characters in either.
bool IsQueueName(std::string_view name);
// The rule, worded for a refusal.
extern const char* const kQueueNameRule;

// The media of one label of that size as CUPS names it: "Custom.50x30mm", "Custom.99.1x38.1mm".
std::string CupsMediaName(double widthMm, double heightMm);

class RawPrintJob {
 public:
  virtual ~RawPrintJob() = default;
  // Starts the job: queue, the job's title, the media of one label as CUPS names it
  // ("Custom.50x30mm"; the Windows spooler takes none).
  static Error Open(const std::string& queue, const std::string& title, const std::string& media,
                    std::unique_ptr<RawPrintJob>* job);
  // False when the bytes could not be handed on (errno says why).
  virtual bool Write(std::string_view bytes) = 0;
  // Ends the job and waits for the queue to take it: its refusal in Italian, or success.
  virtual Error Close() = 0;
};

}  // namespace codicebarre::platform
