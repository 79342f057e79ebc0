// What each program gives the shared start-up (program_start.cpp).
#pragma once

// The program's run, once DLL loading is restricted and the system functions
// are looked up; what it returns is the process's exit code.
int RunProgram();
