// Carries out a removal plan. A file that won't go (held open by a running
// program, access denied) is tried again a few times after short pauses and is
// then reported as left; everything else is still removed. A read-only file
// the installation wrote is made writable first. A directory goes only when it
// is empty, never with its contents; after each removed directory its parents
// go too while they are empty, inside the scope and up to a known root.
// Nothing is done through a link: every item goes through the checked
// removal below its scope root (FileSystem::RemoveBelow), first attempt and
// retries alike, so one that does not lie where it is named by then (a folder
// on its way renamed away and a link put in its place) stays. An item with a
// link on its way, or that is a link itself, is skipped and counted.
#pragma once

#include <cstdint>
#include <vector>

#include "base/progress.h"
#include "base/text.h"
#include "platform/file_system.h"
#include "platform/processes.h"
#include "platform/root_folder.h"
#include "uninstaller/known_roots.h"
#include "uninstaller/removal_plan.h"
#include "uninstaller/removal_scope.h"

namespace rq {

struct RetryPolicy {
  int rounds = 8;  // further attempts after the first, for every file still there
  uint32_t pause_ms = 250;
};

struct RemovalOutcome {
  // Recorded items that are still there and should not be: files, and empty
  // directories that could not be removed.
  std::vector<Text> left;
  // Recorded directories that stay because they still hold something.
  std::vector<Text> kept_directories;
  // Planned items not acted on because of a link on their way, or a recorded
  // folder that is a link.
  int skipped = 0;
};

// `progress`, when given, counts one for every planned item and is told
// that the work goes on while a held file is waited for.
RemovalOutcome CarryOutRemoval(FileSystem& files, Processes& processes, const RemovalPlan& plan,
                               const KnownRoots& roots, const RemovalScope& scope,
                               const RetryPolicy& retry = RetryPolicy(), Progress* progress = nullptr);

bool PathExists(FileSystem& files, const Text& path);
// Removes the directory when it is empty; true when it is gone afterwards.
// `root` is the directory itself or a folder above it.
bool RemoveDirectoryIfEmpty(const RootFolder& root, FileSystem& files, const Text& directory);

}  // namespace rq
