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
# The privacy model's downloads: the hosts of ONNX Runtime's release downloads and of the
# model's repository (with ":port" when not 443); each of the four files' SHA-256 digest (64
# lower-case hexadecimal digits) and size in bytes, in the order onnxruntime.dll,
# model_q4.onnx, tokenizer.json, model_q4.onnx_data; and where the library lies in the
# release archive (its local header's offset and its compressed length). The release build
# sets them. A file without a digest is never fetched, so a build without them downloads
# nothing it could not verify.
set(TESSIVO_MODELS_RUNTIME_HOST "" CACHE STRING "Host of ONNX Runtime's release downloads")
set(TESSIVO_MODELS_MODEL_HOST "" CACHE STRING "Host of the privacy model's repository")
set(TESSIVO_MODELS_MEMBER_OFFSET 221047 CACHE STRING
  "Offset of onnxruntime.dll's local header in the ONNX Runtime release archive")
set(TESSIVO_MODELS_MEMBER_LENGTH 6178013 CACHE STRING
  "Compressed length of onnxruntime.dll in the ONNX Runtime release archive")
foreach(row 0 1 2 3)
  set(TESSIVO_MODELS_SHA256_${row} "" CACHE STRING "SHA-256 of the privacy model's download ${row}")
  set(TESSIVO_MODELS_SIZE_${row} "" CACHE STRING "Size in bytes of the privacy model's download ${row}")
  if(NOT TESSIVO_MODELS_SHA256_${row} MATCHES "^([0-9a-f]{64})?$")
    message(FATAL_ERROR "TESSIVO_MODELS_SHA256_${row} is not 64 lower-case hexadecimal digits")
  endif()
  if(NOT TESSIVO_MODELS_SIZE_${row} MATCHES "^[0-9]*$")
    message(FATAL_ERROR "TESSIVO_MODELS_SIZE_${row} is not a number of bytes")
  endif()
  if(TESSIVO_MODELS_SHA256_${row} AND NOT TESSIVO_MODELS_SIZE_${row})
    message(FATAL_ERROR "TESSIVO_MODELS_SHA256_${row} is set without TESSIVO_MODELS_SIZE_${row}")
  endif()
endforeach()
foreach(name TESSIVO_MODELS_RUNTIME_HOST TESSIVO_MODELS_MODEL_HOST)
  if(NOT ${name} MATCHES "^([A-Za-z0-9.-]+(:[0-9]+)?)?$")
    message(FATAL_ERROR "${name} is not a host name")
  endif()
endforeach()
foreach(name TESSIVO_MODELS_MEMBER_OFFSET TESSIVO_MODELS_MEMBER_LENGTH)
  if(NOT ${name} MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${name} is not a number of bytes")
  endif()
endforeach()
# The test build of the program with its privacy model downloads (never shipped) fetches
# them from a loopback server at this port, files made for the build tree.
set(TESSIVO_MODELS_TEST_PORT 47814 CACHE STRING "Loopback port of the model downloads of the test build")
