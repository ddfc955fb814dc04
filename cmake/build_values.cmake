# Values fixed when the program is built. The release build uses the maker's values.
set(TESSIVO_VERSION "${PROJECT_VERSION}" CACHE STRING "Version of the program")
