/* Given to the linker beside its own script: both programs start without the
   C runtime's start-up (process_entry.cpp), which ran the initialisers, TLS
   callbacks and terminators of the .CRT section and set up the TLS directory
   for thread-local data in .tls. Nothing does that now, so neither may be
   linked in. */
ASSERT(___crt_xc_start__ == ___crt_xt_end__, "initialisers, TLS callbacks or terminators linked (.CRT), which nothing runs")
ASSERT(___tls_start__ == ___tls_end__, "thread-local data linked (.tls), with no TLS directory")
