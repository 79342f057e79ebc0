/*
 * Turns a resource tree into a flat list and back. Reading walks the tree from its root, carrying
 * the type and name found so far down to a data entry, where the finished resource joins the list.
 * Writing sorts the list into nested maps, works out the size of each part and then writes the
 * parts in that same order, so the sizing and writing loops have to agree. Offsets in a tree count
 * from its root, while a data entry holds an address as mapped, so both directions need the
 * section's address.
 */
#include "tools/mkinstaller/pe/resource_tree.h"

#include <algorithm>
#include <map>

#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/pe/pe_image.h"

namespace rq {

namespace {

// Both flags are the top bit, but of different fields: kTextFlag of an entry's key,
// kSubdirectoryFlag of its target. The other 31 bits are then an offset from the tree's root.
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kTextFlag = 0x80000000u;
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
constexpr int kMaxDepth = 3;
constexpr std::size_t kMaxResources = 100000;
constexpr int kMaxDirectories = 100000;
constexpr uint64_t kMaxResourceBytes = 64u << 20;

// The two counters run over a whole tree, so each tree needs a new reader. `section` and `out` are
// borrowed and must outlive it.
struct TreeReader {
  const Bytes& section;
  uint32_t section_address;
  uint32_t tree_offset;  // of the root inside `section`
  std::vector<Resource>* out;
  int directories_read = 0;
  uint64_t bytes_read = 0;

  [[noreturn]] static void Fail(const std::string& what) {
    throw BuildError("its resource section is damaged: " + what);
  }

  // Sets either the id or the text. A name is stored as a 16-bit length followed by that many
  // UTF-16 units, so a length of 4 takes 2 + 2 * 4 = 10 bytes. An empty name is refused because an
  // empty text in a ResourceKey means a number.
  void ReadKey(uint32_t field, ResourceKey* key) {
    if ((field & kTextFlag) == 0) {
      key->id = static_cast<uint16_t>(field);
      if (field > 0xFFFF) Fail("an entry number is out of range");
      return;
    }
    // 64 bits wide, so that the sum can't wrap round and slip past the checks below.
    const uint64_t at = tree_offset + static_cast<uint64_t>(field & ~kTextFlag);
    if (at + 2 > section.size()) Fail("an entry name lies outside the section");
    const uint16_t length = ReadLittle16(section.data() + at);
    if (at + 2 + 2ull * length > section.size()) Fail("an entry name is cut short");
    for (uint16_t i = 0; i < length; ++i) {
      key->text.push_back(static_cast<char16_t>(ReadLittle16(section.data() + at + 2 + 2 * i)));
    }
    if (key->text.empty()) Fail("an entry name is empty");
  }

  void ReadData(uint32_t offset, Resource resource) {
    const uint64_t at = tree_offset + static_cast<uint64_t>(offset);
    if (at + kDataEntrySize > section.size()) Fail("a data entry lies outside the section");
    const uint32_t address = ReadLittle32(section.data() + at);
    const uint32_t size = ReadLittle32(section.data() + at + 4);
    resource.code_page = ReadLittle32(section.data() + at + 8);
    // The order of the tests matters: the first two keep the subtractions from wrapping below
    // zero. In a section of 0x1000 bytes at 0x5000, the address 0x5F00 leaves 0x100 bytes, so a
    // size of 0x100 passes and 0x101 fails.
    if (address < section_address || address - section_address > section.size() ||
        size > section.size() - (address - section_address)) {
      Fail("a resource's data lie outside the section");
    }
    // Entries of a damaged tree may all name the same data; a program has far
    // fewer resources than this, and far fewer bytes in them.
    bytes_read += size;
    if (out->size() >= kMaxResources || bytes_read > kMaxResourceBytes) {
      Fail("more resources than a program holds");
    }
    const uint8_t* data = section.data() + (address - section_address);
    resource.data.assign(data, data + size);
    out->push_back(std::move(resource));
  }

  void ReadDirectory(uint32_t offset, int depth, const Resource& path) {
    // A tree has three levels; a loop in a damaged one would never end.
    if (++directories_read > kMaxDirectories) Fail("too many directories");
    const uint64_t at = tree_offset + static_cast<uint64_t>(offset);
    if (at + kDirectoryHeaderSize > section.size()) Fail("a directory lies outside the section");
    const uint32_t count = static_cast<uint32_t>(ReadLittle16(section.data() + at + 12)) +
                           ReadLittle16(section.data() + at + 14);
    if (at + kDirectoryHeaderSize + kEntrySize * count > section.size()) {
      Fail("a directory's entries are cut short");
    }
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = section.data() + at + kDirectoryHeaderSize + kEntrySize * i;
      // A new copy for each entry: ReadKey appends to the text, so a shared one would run the
      // names of siblings together.
      Resource here = path;
      const uint32_t key_field = ReadLittle32(entry);
      const uint32_t target = ReadLittle32(entry + 4);
      if (depth == 0) ReadKey(key_field, &here.type);
      if (depth == 1) ReadKey(key_field, &here.name);
      if (depth == 2) {
        if ((key_field & kTextFlag) != 0 || key_field > 0xFFFF) Fail("a language is not a number");
        here.language = static_cast<uint16_t>(key_field);
      }
      const bool subdirectory = (target & kSubdirectoryFlag) != 0;
      // Depths 0 and 1 must lead to subdirectories and depth 2 to data. The recursion therefore
      // stops at three levels even when an entry points back to its own directory.
      if (subdirectory != (depth + 1 < kMaxDepth)) Fail("the tree does not have three levels");
      if (subdirectory) {
        ReadDirectory(target & ~kSubdirectoryFlag, depth + 1, here);
      } else {
        ReadData(target, std::move(here));
      }
    }
  }
};

// The order the loader's binary search expects.
bool KeyBefore(const ResourceKey& a, const ResourceKey& b) {
  if (a.text.empty() != b.text.empty()) return !a.text.empty();
  if (a.text.empty()) return a.id < b.id;
  // Folds a to z and leaves other characters alone. "icon" and "ICON" then come neither before nor
  // after each other, so a map in this order takes them for one key.
  auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                      [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
}

struct KeyOrder {
  bool operator()(const ResourceKey& a, const ResourceKey& b) const { return KeyBefore(a, b); }
};

void PadTo(Bytes& out, std::size_t alignment) {
  while (out.size() % alignment != 0) out.push_back(0);
}

}  // namespace

std::vector<Resource> ReadResources(const Bytes& section, uint32_t section_address, uint32_t tree_address) {
  if (tree_address < section_address || tree_address - section_address >= section.size()) {
    throw BuildError("its resource directory lies outside its section");
  }
  std::vector<Resource> resources;
  TreeReader reader{section, section_address, tree_address - section_address, &resources};
  reader.ReadDirectory(0, 0, Resource{});
  return resources;
}

Bytes WriteResources(std::vector<Resource> resources, uint32_t section_address) {
  // type -> name -> language -> index into `resources`
  using Languages = std::map<uint16_t, std::size_t>;
  using Names = std::map<ResourceKey, Languages, KeyOrder>;
  std::map<ResourceKey, Names, KeyOrder> tree;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    // A later resource with the same type, name and language takes the place of the earlier one,
    // which is then not written.
    tree[resources[i].type][resources[i].name][resources[i].language] = i;
  }

  // Sizes first, so that every offset is known before anything is written:
  // all directories, then the data entries, then the names, then the data.
  std::size_t directories = kDirectoryHeaderSize + kEntrySize * tree.size();
  std::size_t leaves = 0;
  for (const auto& [type, names] : tree) {
    directories += kDirectoryHeaderSize + kEntrySize * names.size();
    for (const auto& [name, languages] : names) {
      directories += kDirectoryHeaderSize + kEntrySize * languages.size();
      leaves += languages.size();
    }
  }
  // For a single resource whose type and name are numbers, three directories of 16 + 8 bytes put
  // the data entry at 72 and the names at 72 + 16 = 88. As there are no names, the data begin at
  // 88 too.
  const std::size_t data_entries = directories;
  const std::size_t names_at = data_entries + kDataEntrySize * leaves;
  std::map<Text, uint32_t> name_offsets;
  std::size_t names_size = 0;
  for (const auto& [type, names] : tree) {
    auto place = [&](const ResourceKey& key) {
      // emplace succeeds once per text, so a text used by several entries is stored once and they
      // share its offset.
      if (!key.text.empty() && name_offsets.emplace(key.text, 0).second) {
        name_offsets[key.text] = static_cast<uint32_t>(names_at + names_size);
        names_size += 2 + 2 * key.text.size();
      }
    };
    place(type);
    for (const auto& [name, languages] : names) place(name);
  }

  Bytes out;
  std::size_t next_directory = kDirectoryHeaderSize + kEntrySize * tree.size();
  std::size_t next_data_entry = data_entries;
  std::vector<std::size_t> data_entry_of(resources.size());

  auto directory_header = [&](std::size_t named, std::size_t numbered) {
    out.resize(out.size() + 12, 0);  // characteristics, date, version: all zero
    AppendLittle16(out, static_cast<uint16_t>(named));
    AppendLittle16(out, static_cast<uint16_t>(numbered));
  };
  auto key_field = [&](const ResourceKey& key) {
    return key.text.empty() ? static_cast<uint32_t>(key.id) : kTextFlag | name_offsets[key.text];
  };
  // Texts sort before numbers in the maps, so the two counts in a header match the order in which
  // the entries are written.
  auto count_named = [](const auto& level) {
    std::size_t named = 0;
    for (const auto& entry : level) named += entry.first.text.empty() ? 0 : 1;
    return named;
  };

  // The directories, level by level in the order their offsets were counted.
  directory_header(count_named(tree), tree.size() - count_named(tree));
  // The root must name each type's directory before it is written. A type's block is its own
  // directory and then the language directories of its names. With two types of one name and one
  // language each, the root takes 16 + 2 * 8 = 32 bytes, and the blocks begin at 32 and at 32 + 24
  // + 24 = 80.
  for (const auto& [type, names] : tree) {
    AppendLittle32(out, key_field(type));
    AppendLittle32(out, kSubdirectoryFlag | static_cast<uint32_t>(next_directory));
    next_directory += kDirectoryHeaderSize + kEntrySize * names.size();
    for (const auto& [name, languages] : names) {
      next_directory += kDirectoryHeaderSize + kEntrySize * languages.size();
    }
  }
  next_directory = kDirectoryHeaderSize + kEntrySize * tree.size();
  for (const auto& [type, names] : tree) {
    directory_header(count_named(names), names.size() - count_named(names));
    std::size_t language_directory = next_directory + kDirectoryHeaderSize + kEntrySize * names.size();
    for (const auto& [name, languages] : names) {
      AppendLittle32(out, key_field(name));
      AppendLittle32(out, kSubdirectoryFlag | static_cast<uint32_t>(language_directory));
      language_directory += kDirectoryHeaderSize + kEntrySize * languages.size();
    }
    for (const auto& [name, languages] : names) {
      directory_header(0, languages.size());
      for (const auto& [language, index] : languages) {
        AppendLittle32(out, language);
        AppendLittle32(out, static_cast<uint32_t>(next_data_entry));
        data_entry_of[index] = next_data_entry;
        next_data_entry += kDataEntrySize;
      }
    }
    next_directory = language_directory;
  }

  // Data entries, filled in once the data's places are known.
  out.resize(names_at, 0);
  // The map is sorted by text, but offsets were given in the order the keys were placed. Names
  // written in map order could end up where no key field points.
  std::vector<std::pair<const Text*, uint32_t>> ordered_names;
  for (const auto& [text, offset] : name_offsets) ordered_names.emplace_back(&text, offset);
  std::sort(ordered_names.begin(), ordered_names.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [text, offset] : ordered_names) {
    AppendLittle16(out, static_cast<uint16_t>(text->size()));
    for (char16_t c : *text) AppendLittle16(out, static_cast<uint16_t>(c));
  }
  for (const auto& [type, names] : tree) {
    for (const auto& [name, languages] : names) {
      for (const auto& [language, index] : languages) {
        // The padding has to come before the address is taken, or the address would name the
        // padding instead of the data.
        PadTo(out, 8);
        const Resource& resource = resources[index];
        const std::size_t entry = data_entry_of[index];
        WriteLittle32(out.data() + entry, section_address + static_cast<uint32_t>(out.size()));
        WriteLittle32(out.data() + entry + 4, static_cast<uint32_t>(resource.data.size()));
        WriteLittle32(out.data() + entry + 8, resource.code_page);
        out.insert(out.end(), resource.data.begin(), resource.data.end());
      }
    }
  }
  PadTo(out, 8);
  return out;
}

}  // namespace rq
