// Keeps a command from writing its output over one of its own inputs.
#pragma once

#include <filesystem>
#include <vector>

namespace rq {

// Throws BuildError naming both files when `output` exists and is the same file
// as one of `inputs`. Files are told apart by identity (device and inode), not
// by spelling, so another path to the same file, a link or a hard link is found
// too. Inputs that don't exist are passed over.
void RefuseOutputThatIsAnInput(const std::filesystem::path& output,
                               const std::vector<std::filesystem::path>& inputs);

}  // namespace rq
