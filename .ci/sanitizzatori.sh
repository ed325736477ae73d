# The sanitizers' options at run time, sourced by .ci/sanitizers and
# .ci/fuzz: AddressSanitizer with its leak check, use after return and
# strict checks of the C string functions' arguments, UBSan with a stack
# trace; the first report ends the process with an error. The flags they
# are built with are in CMakeLists.txt.
# shellcheck shell=bash

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
