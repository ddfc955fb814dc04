# Writes INPUT's bytes as a C++ array SYMBOL (with SYMBOL_size) into OUTPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
string(REGEX REPLACE "(([^,]*,){32})" "\\1\n" body "${body}")
file(WRITE ${OUTPUT}.new "#include <cstddef>\nextern const char ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}_size;\nconst char ${SYMBOL}[] = {\n${body}0};\nconst std::size_t ${SYMBOL}_size = ${size};\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
