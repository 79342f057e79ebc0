#include "install/next_block.h"

#include <utility>

#include "payload/payload_container.h"

namespace rq {

NextBlock::NextBlock(Session& session, const RootFolder& root, const Text& copy_path)
    : session_(session), root_(root), copy_path_(copy_path) {
  FileHandle copy;
  const bool whole = CopyPayloadBlock(session.files(), session.installer_file.Get(), session.installer_end,
                                      copy_path, &empty_, session.progress, &copy, &root);
  written_ = copy.IsOpen();
  if (whole) open_ = session.pack.OpenPack(std::move(copy));
}

NextBlock::~NextBlock() {
  if (open_) session_.pack.ClosePack();
  if (written_) root_.Remove(copy_path_);
}

}  // namespace rq
