/*
 * Writes the JSON report of a build as a single object: the installer's fields come first, from
 * WriteInstallerFields, then the build options, the warnings and the step times. Warnings arrive
 * as plain strings, and SplitWarning takes them apart again.
 */
#include "tools/mkinstaller/readback/build_report.h"

#include "tools/mkinstaller/readback/inspect_json.h"
#include "tools/mkinstaller/readback/json_writer.h"

namespace rq {

WarningPlace SplitWarning(const std::string& warning) {
  WarningPlace place;
  const std::size_t colon = warning.find(": ");
  if (colon == std::string::npos) {
    place.text = warning;
    return place;
  }
  place.file = warning.substr(0, colon);
  place.text = warning.substr(colon + 2);
  // "FILE:LINE": the digits after the last colon, when there are only digits.
  const std::size_t last = place.file.rfind(':');
  // The 10 includes the colon, which leaves at most nine digits: 999999999 still fits an int, so
  // stoi can't throw.
  if (last != std::string::npos && last + 1 < place.file.size() && place.file.size() - last <= 10 &&
      place.file.find_first_not_of("0123456789", last + 1) == std::string::npos) {
    place.line = std::stoi(place.file.substr(last + 1));
    place.file.erase(last);
  }
  return place;
}

void PrintBuildReport(const std::string& shown_output, const InstallerCheck& check, const BuildRecord& record,
                      const BuildOptions& options, double total_seconds, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  WriteInstallerFields(shown_output, check, json);
  json.Key("build");
  json.BeginObject();
  json.Field("level", uint64_t(options.level));
  json.Field("threads", uint64_t{options.jobs});
  json.Flag("strict", options.strict);
  json.EndObject();
  json.Key("warnings");
  json.BeginArray();
  for (const std::string& warning : record.warnings) {
    const WarningPlace place = SplitWarning(warning);
    json.BeginObject();
    json.Key("file");
    // SplitWarning's "" and 0 stand for "not named" and become null here.
    if (place.file.empty()) {
      json.Null();
    } else {
      json.String(place.file);
    }
    json.Key("line");
    if (place.line == 0) {
      json.Null();
    } else {
      json.Number(static_cast<uint64_t>(place.line));
    }
    json.Field("text", place.text);
    json.EndObject();
  }
  json.EndArray();
  json.Key("times");
  json.BeginObject();
  json.Key("check");
  json.Seconds(record.check_seconds);
  json.Key("pack");
  json.Seconds(record.pack_seconds);
  json.Key("write");
  json.Seconds(record.write_seconds);
  json.Key("total");
  json.Seconds(total_seconds);
  json.EndObject();
  json.EndObject();
  json.Finish();
}

}  // namespace rq
