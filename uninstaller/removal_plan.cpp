#include "uninstaller/removal_plan.h"

#include <algorithm>

#include "uninstaller/path_rules.h"

namespace rq {
namespace {

struct Candidate {
  Text clean;
  Text comparable;
  std::size_t order;  // place in the removal order as collected
};

// The candidates in their order, each path once (its first place kept): sorted
// by path to find the repeats, so that a log of many entries is planned in
// n log n rather than by comparing every pair.
std::vector<Text> InOrderWithoutRepeats(std::vector<Candidate> candidates) {
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.comparable != b.comparable ? a.comparable < b.comparable : a.order < b.order;
  });
  std::vector<const Candidate*> kept;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i == 0 || candidates[i].comparable != candidates[i - 1].comparable) kept.push_back(&candidates[i]);
  }
  std::sort(kept.begin(), kept.end(), [](const Candidate* a, const Candidate* b) { return a->order < b->order; });
  std::vector<Text> out;
  out.reserve(kept.size());
  for (const Candidate* c : kept) out.push_back(c->clean);
  return out;
}

}  // namespace

RemovalPlan PlanRemoval(const UninstallLog& log, const Text& uninstaller_path, const RemovalScope& scope,
                        const KnownRoots& roots) {
  RemovalPlan plan;
  plan.skipped = log.skipped_lines;
  plan.has_lines = log.skipped_lines > 0;
  const Text uninstaller = ComparablePath(uninstaller_path);
  std::vector<Candidate> files, directories;
  for (auto record = log.records.rbegin(); record != log.records.rend(); ++record) {
    for (auto entry = record->entries.rbegin(); entry != record->entries.rend(); ++entry) {
      plan.has_lines = true;
      Candidate candidate;
      if (!CleanPath(entry->path, &candidate.clean)) {
        ++plan.skipped;
        continue;
      }
      // A clean path's comparable form is its folded spelling without the
      // drive root's separator.
      candidate.comparable = FoldAsciiCase(WithoutTrailingSeparators(candidate.clean));
      if (scope.RootLength(candidate.comparable) == 0 || (entry->is_directory && roots.Contains(candidate.clean))) {
        ++plan.skipped;
        continue;
      }
      if (scope.InInstallationFolder(candidate.comparable)) plan.names_installation_folder = true;
      if (!entry->is_directory && candidate.comparable == uninstaller) continue;
      std::vector<Candidate>& list = entry->is_directory ? directories : files;
      candidate.order = list.size();
      list.push_back(std::move(candidate));
    }
  }
  plan.files = InOrderWithoutRepeats(std::move(files));
  plan.directories = InOrderWithoutRepeats(std::move(directories));
  // Deepest first; among equals the newest first, as collected.
  std::vector<std::pair<std::size_t, Text>> by_depth;
  by_depth.reserve(plan.directories.size());
  for (Text& dir : plan.directories) {
    const std::size_t depth = std::count(dir.begin(), dir.end(), u'\\');
    by_depth.emplace_back(depth, std::move(dir) + u"\\");
  }
  std::stable_sort(by_depth.begin(), by_depth.end(),
                   [](const std::pair<std::size_t, Text>& a, const std::pair<std::size_t, Text>& b) {
                     return a.first > b.first;
                   });
  for (std::size_t i = 0; i < by_depth.size(); ++i) plan.directories[i] = std::move(by_depth[i].second);
  return plan;
}

}  // namespace rq
