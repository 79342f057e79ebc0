/*
 * Describes an installer, as read back and checked, in JSON. WriteInstallerFields writes the
 * members into an object that its caller has opened, and the helpers above it each add their own
 * keys to that same object, so the order of calls is the order of the output. PrintInspectJson
 * wraps this in an object of its own, while PrintUnreadableInspectJson writes the same keys by
 * hand for a file with nothing to describe. Values that don't apply become null, though a few keys
 * are left out instead.
 */
#include "tools/mkinstaller/readback/inspect_json.h"

#include "payload/pack_format.h"
#include "tools/mkinstaller/readback/installer_facts.h"
#include "tools/mkinstaller/readback/setup_resources.h"

namespace rq {

namespace {

void WriteSignature(const InstallerImage& image, JsonWriter& json) {
  const CertificateTable& signature = image.signature;
  json.Key("signature");
  json.BeginObject();
  // A table that is present but doesn't reach the file's end counts as unsigned. Its offset and
  // size are still written below, so "signed" may be false beside them.
  json.Flag("signed", signature.present && signature.reaches_end);
  if (signature.present) {
    json.Key("offset");
    json.SignedNumber(signature.offset);
    json.Field("size", signature.size);
    json.Flag("ends_file", signature.reaches_end);
    // A signature covers every byte before its table: the whole payload when
    // the payload was found right in front of it.
    json.Flag("covers_payload", signature.reaches_end && !image.blocks.empty() &&
                                    image.content_end == static_cast<uint64_t>(signature.offset));
  }
  json.EndObject();
}

void WriteResources(const InstallerImage& image, JsonWriter& json) {
  // Without payload blocks the resources aren't read at all; the default SetupResources then makes
  // both "icon" and "version" null.
  const SetupResources resources =
      image.blocks.empty() ? SetupResources{} : ReadSetupResources(image.bytes);
  json.Key("icon");
  if (!resources.has_icon) {
    json.Null();
  } else {
    json.BeginObject();
    json.Field("group", uint64_t{resources.icon_group});
    json.Key("images");
    json.BeginArray();
    for (const IconSize& icon : resources.icons) {
      json.BeginObject();
      json.Field("width", uint64_t{icon.width});
      json.Field("height", uint64_t{icon.height});
      json.Field("bits", uint64_t{icon.bits});
      json.Field("size", uint64_t{icon.bytes});
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.Key("version");
  if (!resources.has_version) {
    json.Null();
  } else {
    json.BeginObject();
    json.Field("file_version", resources.version.file_version);
    json.Field("product_version", resources.version.product_version);
    json.Key("texts");
    json.BeginObject();
    for (const auto& [key, value] : resources.version.texts) json.Field(key, value);
    json.EndObject();
    json.EndObject();
  }
}

// `block` and `index` count from 0, as in check.blocks, while the "number" written counts from 1.
void WriteEntry(const InstallerCheck& check, std::size_t block, std::size_t index, JsonWriter& json) {
  const CheckedEntry& entry = check.blocks[block][index];
  json.BeginObject();
  json.Field("number", uint64_t{index + 1});
  json.Key("path");
  if (entry.name.empty()) {
    json.Null();
  } else {
    json.String(entry.name);
  }
  json.Field("offset", entry.where.offset);
  json.Field("size", uint64_t{entry.where.unpacked});
  json.Field("compressed_size", uint64_t{entry.where.packed});
  json.Field("kind", entry.where.stored() ? "stored" : "compressed");
  json.Flag("checksum", entry.has_checksum);
  // Only the files carry a date, in their "[files]" line.
  const FilesLine* line = block == static_cast<std::size_t>(pack::kFilesBlock) ? FilesLineOf(check, index) : nullptr;
  json.Key("date");
  if (line == nullptr) {
    json.Null();
  } else {
    json.SignedNumber(line->entry.date);
  }
  json.Flag("ok", entry.ok);
  // This key exists for a failed entry alone, so a reader should test "ok" first.
  if (!entry.ok) json.Field("problem", entry.problem);
  json.EndObject();
}

void WriteBlocks(const InstallerCheck& check, JsonWriter& json) {
  json.Key("blocks");
  json.BeginArray();
  for (std::size_t b = 0; b < check.blocks.size(); ++b) {
    // check.blocks and check.image.blocks run in parallel: the same b picks the checked entries,
    // the block's place in the file and its name.
    const ImageBlock& block = check.image.blocks[b];
    json.BeginObject();
    json.Field("number", uint64_t{b + 1});
    json.Field("name", pack::kBlockNames[b]);
    json.Field("offset", block.offset);
    json.Field("length", uint64_t{block.length});
    json.Key("entries");
    json.BeginArray();
    for (std::size_t i = 0; i < check.blocks[b].size(); ++i) WriteEntry(check, b, i, json);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

void WriteLanguages(const InstallerCheck& check, JsonWriter& json) {
  json.Key("languages");
  json.BeginArray();
  for (const PackedLanguage& language : PackedLanguages(check)) {
    json.BeginObject();
    json.Key("id");
    // A packed language may have no known identifier; it still gets its object, with a null "id",
    // so the array keeps its length.
    if (language.id.empty()) {
      json.Null();
    } else {
      json.String(language.id);
    }
    json.Flag("ready_translation", !language.ready_translation.empty());
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void WriteInstallerFields(const std::string& shown_path, const InstallerCheck& check, JsonWriter& json) {
  const InstallerImage& image = check.image;
  json.Field("format", uint64_t{kReportFormat});
  json.Field("file", shown_path);
  json.Field("size", uint64_t{image.bytes.size()});
  // Derived from the list of problems and not stored apart, so "ok" and "problems" can't disagree.
  json.Flag("ok", check.problems.empty());
  json.Key("problems");
  json.BeginArray();
  for (const std::string& problem : check.problems) json.String(problem);
  json.EndArray();
  WriteSignature(image, json);
  json.Key("stub");
  if (image.blocks.empty()) {
    json.Null();
  } else {
    // stub_size counts the padding as well, so it is taken off for "size". With a stub_size of
    // 100008 and 5 bytes of padding, "size" is 100003, and the payload's "offset" below is still
    // 100008.
    const uint64_t padding = StubPadding(image);
    json.BeginObject();
    json.Field("size", image.stub_size - padding);
    json.Field("padding", padding);
    json.EndObject();
  }
  WriteResources(image, json);
  json.Key("payload");
  if (image.blocks.empty()) {
    json.Null();
  } else {
    json.BeginObject();
    json.Field("offset", image.stub_size);
    json.Field("size", uint64_t{image.trailer});
    // The trailer is the length field that ends at content_end, which can lie before the file's
    // end when a certificate table follows. The subtraction is unsigned and belongs in this
    // branch, where a payload was found.
    json.Field("trailer_offset", image.content_end - pack::kLengthFieldSize);
    json.EndObject();
  }
  WriteBlocks(check, json);
  const std::string uninstaller = UninstallerKind(check);
  json.Key("uninstaller");
  if (uninstaller.empty()) {
    json.Null();
  } else {
    // Depends on the exact wording that UninstallerKind returns: a change of that text without
    // this one would report the built-in uninstaller as "own".
    json.String(uninstaller == "the built-in one" ? "built-in" : "own");
  }
  WriteLanguages(check, json);
  json.Field("entries", uint64_t{EntryCount(check)});
  json.Field("entries_without_checksum", uint64_t{EntriesWithoutChecksum(check)});
}

// Keeps the keys of WriteInstallerFields, in the same order, so that a script finds them whether
// or not the file could be read. A member added there needs its counterpart here.
void PrintUnreadableInspectJson(const std::string& shown_path, const std::string& problem, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Field("format", uint64_t{kReportFormat});
  json.Field("file", shown_path);
  json.Key("size");
  json.Null();
  json.Flag("ok", false);
  json.Key("problems");
  json.BeginArray();
  json.String(problem);
  json.EndArray();
  // These hold an object when they are known, so null marks them as unknown. The lists and counts
  // further down stay empty or 0, which lets a reader loop over them without a special case.
  for (const char* unknown : {"signature", "stub", "icon", "version", "payload"}) {
    json.Key(unknown);
    json.Null();
  }
  json.Key("blocks");
  json.BeginArray();
  json.EndArray();
  json.Key("uninstaller");
  json.Null();
  json.Key("languages");
  json.BeginArray();
  json.EndArray();
  json.Field("entries", uint64_t{0});
  json.Field("entries_without_checksum", uint64_t{0});
  json.EndObject();
  json.Finish();
}

// Opens the object that WriteInstallerFields expects and closes it straight after, with no members
// added.
void PrintInspectJson(const std::string& shown_path, const InstallerCheck& check, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  WriteInstallerFields(shown_path, check, json);
  json.EndObject();
  json.Finish();
}

}  // namespace rq
