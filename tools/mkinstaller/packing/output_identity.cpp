#include "tools/mkinstaller/packing/output_identity.h"

#include <sys/stat.h>

#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"

namespace rq {

void RefuseOutputThatIsAnInput(const std::filesystem::path& output,
                               const std::vector<std::filesystem::path>& inputs) {
  struct stat out;
  if (stat(output.c_str(), &out) != 0) return;  // nothing there yet: nothing to overwrite
  for (const std::filesystem::path& input : inputs) {
    struct stat in;
    if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      throw BuildError(Shown(output) + ": the output is the same file as the input " +
                       Shown(input) + "; writing it would destroy that input (choose another "
                       "output)");
    }
  }
}

}  // namespace rq
