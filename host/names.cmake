# Writes the names of frame/tokens.h and frame/events.h as tables in a C++
# source, so that people read and write the project's names beside the numbers:
#   cmake -DOUT=names.cpp -DTOKENS=frame/tokens.h -DEVENTS=frame/events.h -P names.cmake
function(rows header pattern out)
  file(STRINGS ${header} lines REGEX "${pattern}")
  set(text "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "${pattern}" _ "${line}")
    math(EXPR number "${CMAKE_MATCH_2}")
    string(APPEND text "    {${number}u, \"${CMAKE_MATCH_1}\"},\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
rows(${TOKENS} "^inline constexpr MODULE_VAR_ID ([A-Z0-9_]+) = ([0-9]+);" tokens)
rows(${EVENTS} "^inline constexpr ID ([A-Z0-9_]+) = (0x[0-9a-fA-F]+);" events)
file(WRITE ${OUT}.new "// Made by host/names.cmake from frame/tokens.h and frame/events.h: do not edit.
#include \"host/names.h\"

namespace host {

namespace {
const Name token_names[] = {
${tokens}};
const Name event_names[] = {
${events}};
}  // namespace

std::span<const Name> token_table() { return token_names; }
std::span<const Name> event_table() { return event_names; }

}  // namespace host
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
