# Turns the list of named entry points into C++: a weak reference and an
# "unavailable" placeholder for every distinct function, the entries in table
# order, and the name index: for each name ignoring case, the position of its
# last spelling in the table, in the slots of a hash the compiler fills
# (runtime/image/StaticNameHash.h).
#   cmake -DLIST=<EntryPoints.list> -DOUTPUT=<EntryTable.cpp> -P GenerateEntryTable.cmake
#
# A line is "name" (binds the function of that name) or "name = function";
# blank lines, '#' comments and '[group]' headers are skipped. Names that differ
# only in case must bind one function: the index ignores case, so a group that
# bound two would make a lookup depend on table order.
cmake_minimum_required(VERSION 3.25)

if(NOT LIST OR NOT OUTPUT)
  message(FATAL_ERROR "GenerateEntryTable.cmake needs -DLIST=<list> -DOUTPUT=<source>")
endif()

# Read as text and split by hand: CMake lists treat '[' and ']' as brackets
# that hide separators, and ';' as a separator. Neither has a place in an entry,
# so both are replaced before the split; a header then starts with '<'.
file(READ "${LIST}" _text)
string(REPLACE "[" "<" _text "${_text}")
string(REPLACE "]" ">" _text "${_text}")
string(REPLACE ";" "," _text "${_text}")
string(REPLACE "\r" "" _text "${_text}")
string(REPLACE "\n" ";" _lines "${_text}")

set(_identifier "[A-Za-z_][A-Za-z0-9_]*")
set(_function_count 0)
set(_entry_count 0)
set(_weak_declarations "")
set(_stub_declarations "")
set(_stubs "")
set(_function_rows "")
set(_entry_rows "")
set(_entry_functions "")
set(_line_number 0)

foreach(_line IN LISTS _lines)
  math(EXPR _line_number "${_line_number} + 1")
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "" OR _line MATCHES "^#" OR _line MATCHES "^<")
    continue()
  endif()
  if(_line MATCHES "^(${_identifier})[ \t]*=[ \t]*(${_identifier})$")
    set(_name "${CMAKE_MATCH_1}")
    set(_function "${CMAKE_MATCH_2}")
  elseif(_line MATCHES "^(${_identifier})$")
    set(_name "${CMAKE_MATCH_1}")
    set(_function "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "${LIST}:${_line_number}: not an entry: '${_line}'")
  endif()

  string(TOLOWER "${_name}" _folded)
  set(_last_spelling_${_folded} ${_entry_count})
  set(_last_name_${_folded} ${_name})
  if(DEFINED _case_group_${_folded})
    if(NOT _case_group_${_folded} STREQUAL _function)
      message(FATAL_ERROR "${LIST}:${_line_number}: '${_name}' binds ${_function} but a spelling "
                          "differing only in case binds ${_case_group_${_folded}}")
    endif()
  else()
    set(_case_group_${_folded} "${_function}")
    list(APPEND _folded_names "${_folded}")
  endif()

  if(NOT DEFINED _function_index_${_function})
    set(_function_index_${_function} ${_function_count})
    string(APPEND _weak_declarations "void ${_function}() __attribute__((weak));\n")
    string(APPEND _function_rows
           "    {\"${_function}\", &::${_function}, VQ_UNAVAILABLE(${_function_count})},\n")
    string(APPEND _stub_declarations "int64_t vq_unavailable_${_function_count}() noexcept;\n")
    string(APPEND _stubs "placeholder ${_function_count}\n")
    math(EXPR _function_count "${_function_count} + 1")
  endif()
  string(APPEND _entry_rows "    {\"${_name}\", nullptr, {0, 0}},\n")
  string(APPEND _entry_functions "    ${_function_index_${_function}},\n")
  math(EXPR _entry_count "${_entry_count} + 1")
endforeach()

if(_entry_count EQUAL 0)
  message(FATAL_ERROR "${LIST}: no entries")
endif()
if(_entry_count GREATER 65535)
  message(FATAL_ERROR "${LIST}: more entries than the name index's 16-bit positions hold")
endif()

# Each function's placeholder. On x86 it is a stub of its own in assembly that
# keeps a frame as compiled functions do and passes its function's number on to
# the report: as instances of UnavailableFunction<F>, thousands of them, the
# placeholders took the compiler twenty times as long as the rest of the file.
# Elsewhere they are those instances.
string(CONFIGURE [=[
#if defined(__i386__) || defined(__x86_64__)
extern "C" {
@_stub_declarations@}
#define VQ_UNAVAILABLE(function) &::vq_unavailable_##function

asm(R"(.pushsection .text
.macro placeholder number
  .p2align 4
  .type vq_unavailable_\number, @function
vq_unavailable_\number:
  .cfi_startproc
)"
#if defined(__i386__)
R"(  push %ebp
  .cfi_def_cfa_offset 8
  .cfi_offset %ebp, -8
  mov %esp, %ebp
  .cfi_def_cfa_register %ebp
  push $\number
  call _ZN11entry_table25ReportUnavailableFunctionEj
  leave
  .cfi_def_cfa %esp, 4
)"
#else
R"(  push %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  mov %rsp, %rbp
  .cfi_def_cfa_register %rbp
  mov $\number, %edi
  call _ZN11entry_table25ReportUnavailableFunctionEj@PLT
  pop %rbp
  .cfi_def_cfa %rsp, 8
)"
#endif
R"(  ret
  .cfi_endproc
  .size vq_unavailable_\number, . - vq_unavailable_\number
.endm
@_stubs@.purgem placeholder
.popsection)");
#else
#define VQ_UNAVAILABLE(function) &entry_table::UnavailableFunction<function>
#endif
]=] _placeholders @ONLY)

# One row per name ignoring case, in the order of first appearance.
list(LENGTH _folded_names _index_count)
set(_index_rows "")
foreach(_folded IN LISTS _folded_names)
  string(APPEND _index_rows "    {${_last_spelling_${_folded}}, \"${_last_name_${_folded}}\"},\n")
endforeach()
set(_source "// Generated from EntryPoints.list by cmake/GenerateEntryTable.cmake; do not edit.
#include \"runtime/image/EntryTableSource.h\"

extern \"C\" {
${_weak_declarations}}
${_placeholders}
namespace entry_table {

const uint32_t kFunctionCount = ${_function_count};
const uint32_t kEntryCount = ${_entry_count};

const EntryFunction kFunctions[${_function_count}] = {
${_function_rows}};

RelocEntry gStaticEntries[${_entry_count}] = {
${_entry_rows}};

const uint32_t kEntryFunction[${_entry_count}] = {
${_entry_functions}};

namespace {
constexpr StaticName kIndexNames[${_index_count}] = {
${_index_rows}};
constexpr auto kSlots = MakeStaticNameSlots<SlotBitsFor(${_index_count})>(kIndexNames);
}  // namespace

const StaticNameIndex kNameIndex = {SlotBitsFor(${_index_count}), kSlots.maxLength, kSlots.slots};

}  // namespace entry_table
")

file(WRITE "${OUTPUT}" "${_source}")
