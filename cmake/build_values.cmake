# Values fixed when the program is built. The release build uses the maker's values.
set(TESSIVO_VERSION "${PROJECT_VERSION}" CACHE STRING "Version of the program")
set(TESSIVO_SITE "https://tessivo.app" CACHE STRING
  "Base address of the program's web site, without a trailing slash")
