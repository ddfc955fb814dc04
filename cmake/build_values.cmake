# Values fixed when the program is built. The release build uses the maker's values.
set(TESSIVO_VERSION "${PROJECT_VERSION}")
# The update site: a host (with ":port" when not 443) serving /download/latest.json, its
# ".minisig" and the installers it names.
set(TESSIVO_UPDATE_HOST "tessivo.app" CACHE STRING "Host of the program's update site")
# The one minisign public key whose signatures the updater accepts (the key's base64 line).
set(TESSIVO_UPDATE_PUBLIC_KEY "RWSym1Ds+uj4Tb9qJO1xzLuUrxANjPC7pGccPoJ2BpagDrl9vcFPKhiF"
  CACHE STRING "minisign public key of the update site's signing key")
string(LENGTH "${TESSIVO_UPDATE_PUBLIC_KEY}" key_length)
if(NOT TESSIVO_UPDATE_PUBLIC_KEY MATCHES "^RW[A-Za-z0-9+/]+$" OR NOT key_length EQUAL 56)
  message(FATAL_ERROR "TESSIVO_UPDATE_PUBLIC_KEY is not a minisign public key line")
endif()
if(NOT TESSIVO_UPDATE_HOST MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
  message(FATAL_ERROR "TESSIVO_UPDATE_HOST is not a host name")
endif()
# The program's web site (support and other pages).
set(TESSIVO_SITE "https://tessivo.app" CACHE STRING
  "Base address of the program's web site, without a trailing slash")
# The page of the program's public source-code repository.
set(TESSIVO_REPOSITORY "https://github.com/tessivo/tessivo" CACHE STRING
  "Address of the program's source-code repository page")
if(NOT TESSIVO_REPOSITORY MATCHES "^https://[A-Za-z0-9._~:/?#@!$&'()*+,;=%-]+$")
  message(FATAL_ERROR "TESSIVO_REPOSITORY is not an https address")
endif()
# The test build of the program (never shipped) looks for updates on a loopback server at
# this port, with a key pair made for the build tree.
set(TESSIVO_UPDATE_TEST_PORT 47813 CACHE STRING "Loopback port of the update site of the test build")
