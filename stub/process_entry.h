// What each program gives the process entry point they share (process_entry.cpp).
#pragma once

// The program's run, once DLL loading is restricted and the system functions
// are looked up; what it returns is the process's exit code.
int RunProgram();

// A run that cannot go on (memory ran out, or this Windows lacks a system
// function the program calls) ends at once with this program's exit code for
// it: the installer's is always 0, the uninstaller's must not read as success
// to a script that removes silently.
extern const unsigned kExitCodeOfARunThatCannotGoOn;
[[noreturn]] void EndRunThatCannotGoOn();
