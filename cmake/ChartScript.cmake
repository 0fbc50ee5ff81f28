# The HTML report inlines Debian's Chart.js (libjs-chart.js): it is copied into a source file
# at configure time, so that the program carries it and a report needs no network.
set(DWELLMARK_CHART_JS "/usr/share/javascript/chart.js/chart.min.js" CACHE FILEPATH
    "Chart.js (UMD build) that the HTML report inlines")
if(NOT EXISTS "${DWELLMARK_CHART_JS}")
  message(FATAL_ERROR "${DWELLMARK_CHART_JS} is missing: install libjs-chart.js "
                      "(scripts/install-deps build)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DWELLMARK_CHART_JS}")
file(READ "${DWELLMARK_CHART_JS}" chart_js)
set(chart_delimiter "dwmchart")
string(FIND "${chart_js}" ")${chart_delimiter}\"" chart_clash)
string(FIND "${chart_js}" "</script" chart_ends_script)
if(NOT chart_clash EQUAL -1 OR NOT chart_ends_script EQUAL -1)
  message(FATAL_ERROR "${DWELLMARK_CHART_JS} cannot be inlined as it stands")
endif()
set(DWELLMARK_CHART_SCRIPT_SOURCE "${CMAKE_BINARY_DIR}/generated/chart_script.cpp")
string(CONCAT chart_source "// Generated from ${DWELLMARK_CHART_JS}; do not edit.\n"
                 "#include \"core/days/chart_script.h\"\n\n#include <string>\n\n"
                 "namespace dwellmark::core {\n\nnamespace {\n\n"
                 "constexpr std::string_view kPieces[] = {\n")
string(LENGTH "${chart_js}" chart_length)
# Pieces below every compiler's limit for one string literal, joined at the first use.
set(chart_piece 8000)
set(chart_at 0)
while(chart_at LESS chart_length)
  string(SUBSTRING "${chart_js}" ${chart_at} ${chart_piece} chart_part)
  string(APPEND chart_source "R\"${chart_delimiter}(${chart_part})${chart_delimiter}\",\n")
  math(EXPR chart_at "${chart_at} + ${chart_piece}")
endwhile()
string(APPEND chart_source "};\n\n}  // namespace\n\nstd::string_view ChartScript()\n{\n"
                           "    static const std::string script = [] {\n"
                           "        std::string whole;\n"
                           "        for (const std::string_view piece : kPieces) whole += piece;\n"
                           "        return whole;\n"
                           "    }();\n"
                           "    return script;\n}\n\n"
                           "}  // namespace dwellmark::core\n")
set(chart_written "")
if(EXISTS "${DWELLMARK_CHART_SCRIPT_SOURCE}")
  file(READ "${DWELLMARK_CHART_SCRIPT_SOURCE}" chart_written)
endif()
# Written only when it changes, so that a configure rebuilds nothing.
if(NOT chart_written STREQUAL chart_source)
  file(WRITE "${DWELLMARK_CHART_SCRIPT_SOURCE}" "${chart_source}")
endif()
