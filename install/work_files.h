// The files the run writes into its work directory (settings.txt, the language
// files) and the directory itself. A program of the same user may run beside an
// elevated installer and can write where the user can; so each file is held
// open, shared only for reading, from its write to the end of the run, and read
// back only through that handle, never opened again by name.
#pragma once

#include "base/text.h"
#include "config/text_file.h"
#include "install/session.h"

namespace rq {

// Creates the work directory at session.work_directory (private to the
// Administrators when elevated) and holds it. False when it can't be created or
// held; nothing of it is left then.
bool MakeWorkDirectory(Session& session);

// Writes the next entry of the open pack to `name` in the work directory and
// holds the file. An earlier file of that name (in any letter case, as Windows
// compares names) is let go first. False when there is no entry or the file
// can't be written whole.
bool WriteWorkFile(Session& session, const Text& name);

// The folder the work directory is made in, as the root that the run's work
// files are written and removed below: taken when the directory is made (or at
// its first use), and held to the end of the run.
const RootFolder& WorkRoot(Session& session);

// The copy of a block read in the work directory: its "temp.pack".
Text WorkPackCopyPath(const Session& session);

// A reader of the held file `name`, from its start; closed when the run holds
// no such file.
TextFile ReadWorkFile(Session& session, const Text& name);

// Lets go of every file and of the directory, then removes the names this run
// wrote and the directory (see DeleteWorkDirectory).
void RemoveWorkDirectory(Session& session);

}  // namespace rq
