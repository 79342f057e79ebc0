/*
 * Compares the output's file identity with that of each input in turn and throws at the first
 * match, before anything is written here.
 */
#include "tools/mkinstaller/packing/output_identity.h"

#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/common/host_files.h"

namespace rq {

void RefuseOutputThatIsAnInput(const std::filesystem::path& output,
                               const std::vector<std::filesystem::path>& inputs) {
  const std::optional<host::FileIdentity> out = host::IdentityOf(output);
  if (!out) return;  // nothing there yet: nothing to overwrite
  for (const std::filesystem::path& input : inputs) {
    // An input without an identity gives an empty optional, which can't equal out, known to hold a
    // value here.
    if (host::IdentityOf(input) == out) {
      throw BuildError(Shown(output) + ": the output is the same file as the input " +
                       Shown(input) + "; writing it would destroy that input (choose another "
                       "output)");
    }
  }
}

}  // namespace rq
