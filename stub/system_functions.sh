#!/bin/sh
# Writes the table of the system functions both programs call, as assembly:
# for every function that MinGW's import library of a DLL names, a pointer
# slot `__imp_NAME` (what a call through a dllimport declaration reads) and a
# jump `NAME` for calls without one. Each sits in a section of its own, so the
# linker keeps only those the program uses (pack_system_functions.py then cuts
# each section to what it holds: the assembler pads them all to 16 bytes). A
# name that two of the DLLs export keeps the first one's slot.
# process_entry.cpp, beside this script, fills the table at start-up; this is
# the one place that says how it is laid out:
#
#   __rq_system_functions_start  in .data$rqsys_a, the table's first bound
#   the slots                    in .data$rqsys_bDD_NAME (DD the DLL's number,
#                                as given below), so that the linker sorts them
#                                by DLL: 8 bytes each, until filled the
#                                image-relative address of the function's name
#                                (an ASCII string) in the low 4 bytes and of its
#                                DLL's name (a wide string, "user32.dll") in
#                                the high 4; filled, the function's address
#   __rq_system_functions_end    in .data$rqsys_c, the bound after the last slot
#
# USUAL names the functions (comma-separated) that stay imported the usual
# way, from their import library: those that restrict DLL loading and fill
# the table, which run before it is filled. They get no slot here.
#
#   stub/system_functions.sh NM OUTPUT USUAL DLL=IMPORT_LIBRARY...
set -eu
export LC_ALL=C
nm=$1 output=$2 usual=$3
shift 3
number=0
for pair in "$@"; do
  number=$((number + 1))
  "$nm" -g --defined-only "${pair#*=}" |
    awk -v dll="$number" '$2 == "T" && $3 !~ /^__/ && $3 ~ /^[A-Za-z_][A-Za-z0-9_]*$/ { print dll, $3 }' | sort -u -k2
done | awk -v usual="$usual" 'BEGIN { n = split(usual, names, ","); for (i = 1; i <= n; ++i) kept[names[i]] = 1 }
  !seen[$2]++ && !($2 in kept)' >"$output.names"
{
  printf '\t.section .data$rqsys_a,"w"\n\t.globl __rq_system_functions_start\n__rq_system_functions_start:\n'
  printf '\t.section .data$rqsys_c,"w"\n\t.globl __rq_system_functions_end\n__rq_system_functions_end:\n'
  number=0
  for pair in "$@"; do
    number=$((number + 1))
    # The DLL's name as a wide string, kept while any of its slots is.
    printf '\t.section .rdata$rqsys_dll%d,"dr"\n\t.p2align 1\n.Ldll%d:\n' "$number" "$number"
    printf '%s.dll' "${pair%%=*}" | od -An -v -tu1 | tr -s ' ' '\n' | sed '/^$/d' |
      awk '{ printf "\t.short %s\n", $1 } END { printf "\t.short 0\n" }'
  done
  awk '{
    printf "\t.section .data$rqsys_b%02d_%s,\"w\"\n\t.p2align 3\n\t.globl __imp_%s\n__imp_%s:\n", $1, $2, $2, $2
    printf "\t.rva .Lname_%s\n\t.rva .Ldll%d\n", $2, $1
    printf "\t.section .rdata$rqsys_name_%s,\"dr\"\n.Lname_%s:\n\t.asciz \"%s\"\n", $2, $2, $2
    printf "\t.section .text$rqsys_%s,\"xr\"\n\t.globl %s\n%s:\n\tjmp *__imp_%s(%%rip)\n", $2, $2, $2, $2
  }' "$output.names"
} >"$output.tmp"
rm -f "$output.names"
mv "$output.tmp" "$output"
