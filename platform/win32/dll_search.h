// Where the program loads DLLs from.
#pragma once

namespace rq {

// Restricts the loading of DLLs to the system folder, for every later load of
// this process (the system DLLs whose functions it looks up, and whatever they
// load in turn): the program's own folder and the current folder, which others
// may write, are no longer searched. Call it first thing in the entry point.
void LoadDllsFromTheSystemFolderOnly();

}  // namespace rq
