#include "uninstaller/removal_plan.h"

#include <algorithm>

#include "uninstaller/path_rules.h"

namespace rq {
namespace {

struct Candidate {
  Text clean;
  Text comparable;
  std::size_t order;      // place in the removal order as collected
  std::size_t depth = 0;  // separators in a directory's clean path
};

// The orders the plan sorts pointers to candidates in. One comparison type for
// all of them gives one copy of the library's sort, where a comparison of its
// own for each would give each a copy (and a stable sort a merge sort besides).
struct Before {
  enum Order { kPathThenOrder, kOrder, kDeepestFirst } order;
  bool operator()(const Candidate* a, const Candidate* b) const {
    switch (order) {
      case kPathThenOrder:
        if (a->comparable != b->comparable) return a->comparable < b->comparable;
        break;
      case kDeepestFirst:  // among equals as collected, so the newest first
        if (a->depth != b->depth) return a->depth > b->depth;
        break;
      case kOrder:
        break;
    }
    return a->order < b->order;
  }
};

// The candidates each path once (its first place kept), in the order `before`
// gives: sorted by path to find the repeats, so that a log of many entries is
// planned in n log n rather than by comparing every pair.
std::vector<const Candidate*> WithoutRepeats(const std::vector<Candidate>& candidates, Before before) {
  std::vector<const Candidate*> sorted;
  sorted.reserve(candidates.size());
  for (const Candidate& c : candidates) sorted.push_back(&c);
  std::sort(sorted.begin(), sorted.end(), Before{Before::kPathThenOrder});
  std::vector<const Candidate*> kept;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i == 0 || sorted[i]->comparable != sorted[i - 1]->comparable) kept.push_back(sorted[i]);
  }
  std::sort(kept.begin(), kept.end(), before);
  return kept;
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
      if (entry->is_directory) candidate.depth = std::count(candidate.clean.begin(), candidate.clean.end(), u'\\');
      list.push_back(std::move(candidate));
    }
  }
  for (const Candidate* c : WithoutRepeats(files, Before{Before::kOrder})) plan.files.push_back(c->clean);
  for (const Candidate* c : WithoutRepeats(directories, Before{Before::kDeepestFirst})) plan.directories.push_back(c->clean + u"\\");
  return plan;
}

}  // namespace rq
