# INSTALL.txt: the template with the version, then the catalogue's summary of
# what each gauge needs, with Windows line ends.
#   cmake -DTEMPLATE=INSTALL.txt.in -DVERSION=1.0.0 -DNEEDS=gauges.txt -DOUT=INSTALL.txt -P install_text.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${TEMPLATE} text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
file(READ ${NEEDS} needs)
string(APPEND text "\n${needs}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
