#include "uninstaller/removal_plan.h"

#include "uninstaller/path_rules.h"

namespace rq {
namespace {

struct Candidate {
  Text clean;
  Text comparable;
  std::size_t order;      // place in the removal order as collected
  std::size_t depth = 0;  // separators in a directory's clean path
  bool is_directory;
  bool repeat = false;  // the same kind of item at the same path came earlier
};

// The two orders the plan sorts pointers to candidates in; among equals, as
// collected.
enum class Order { kPathThenOrder, kDeepestFirst };

bool Before(Order order, const Candidate* a, const Candidate* b) {
  if (order == Order::kPathThenOrder) {
    if (const int by_path = a->comparable.compare(b->comparable)) return by_path < 0;
    if (a->is_directory != b->is_directory) return b->is_directory;
  } else if (a->depth != b->depth) {
    return a->depth > b->depth;
  }
  return a->order < b->order;
}

// A merge sort of its own through a scratch buffer: n log n comparisons, in
// a fraction of the code of the library's sort (its introsort, heap sort and
// insertion sort). No two candidates are equal in either order, so stability
// does not matter.
void SortRange(const Candidate** items, const Candidate** scratch, std::size_t n, Order order) {
  if (n < 2) return;
  const std::size_t half = n / 2;
  SortRange(items, scratch, half, order);
  SortRange(items + half, scratch, n - half, order);
  std::size_t a = 0, b = half;
  for (std::size_t k = 0; k < n; ++k) {
    scratch[k] = b == n || (a < half && !Before(order, items[b], items[a])) ? items[a++] : items[b++];
  }
  for (std::size_t k = 0; k < n; ++k) items[k] = scratch[k];
}

// Pointers to the candidates each path once (its first place kept), in the
// list's order: sorted by path to find the repeats, so that a log of many
// entries is planned in n log n rather than by comparing every pair. The
// first `*kept` of the pointers are those; the second half of the vector is
// room for a sort of them.
std::vector<const Candidate*> WithoutRepeats(Candidate* candidates, std::size_t n, std::size_t* kept) {
  std::vector<const Candidate*> sorted(2 * n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = &candidates[i];
  SortRange(sorted.data(), sorted.data() + n, n, Order::kPathThenOrder);
  for (std::size_t i = 1; i < n; ++i) {
    if (sorted[i]->comparable == sorted[i - 1]->comparable && sorted[i]->is_directory == sorted[i - 1]->is_directory) {
      candidates[sorted[i]->order].repeat = true;
    }
  }
  *kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!candidates[i].repeat) sorted[(*kept)++] = &candidates[i];
  }
  return sorted;
}

}  // namespace

RemovalPlan PlanRemoval(const UninstallLog& log, const Text& uninstaller_path, const RemovalScope& scope,
                        const KnownRoots& roots) {
  RemovalPlan plan;
  plan.skipped = log.skipped_lines;
  plan.has_lines = log.skipped_lines > 0;
  const Text uninstaller = ComparablePath(uninstaller_path);
  // The files and directories in the removal order: the first `count`, in
  // room made once for every entry (no code to grow the list). An entry that
  // is skipped leaves its place to the next; only its paths were set there.
  std::vector<Candidate> candidates(log.entries.size());
  std::size_t count = 0;
  // Backwards through the records: the newest first, and within each the
  // last created first.
  for (auto entry = log.entries.rbegin(); entry != log.entries.rend(); ++entry) {
    if (entry->is_date) continue;
    plan.has_lines = true;
    Candidate& candidate = candidates[count];
    if (!CleanPath(entry->path, &candidate.clean)) {
      ++plan.skipped;
      continue;
    }
    candidate.comparable = ComparableOfClean(candidate.clean);
    if (scope.RootLength(candidate.comparable) == 0 || (entry->is_directory && roots.Contains(candidate.clean))) {
      ++plan.skipped;
      continue;
    }
    if (scope.InInstallationFolder(candidate.comparable)) plan.names_installation_folder = true;
    if (!entry->is_directory && candidate.comparable == uninstaller) continue;
    candidate.order = count++;
    candidate.is_directory = entry->is_directory;
    if (entry->is_directory) {
      for (char16_t c : candidate.clean) candidate.depth += c == u'\\';
    }
  }
  // Files in the order collected; directories deepest first, among equals
  // as collected, so the newest first.
  // The directories' pointers are gathered at the front as the files go.
  std::size_t kept = 0, directories = 0;
  std::vector<const Candidate*> taken = WithoutRepeats(candidates.data(), count, &kept);
  for (std::size_t i = 0; i < kept; ++i) {
    if (taken[i]->is_directory) {
      taken[directories++] = taken[i];
    } else {
      plan.files.push_back(taken[i]->clean);
    }
  }
  SortRange(taken.data(), taken.data() + count, directories, Order::kDeepestFirst);
  for (std::size_t i = 0; i < directories; ++i) {
    plan.directories.push_back(taken[i]->clean);
    plan.directories.back() += u'\\';
  }
  return plan;
}

}  // namespace rq
