# Writes the text file IN into OUT as the body of `std::string_view erp::FUNC()`.
file(READ ${IN} _text)
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#include <string_view>\nnamespace erp {\nstd::string_view ${FUNC}() {\n  return R\"__text(${_text})__text\";\n}\n}  // namespace erp\n")
