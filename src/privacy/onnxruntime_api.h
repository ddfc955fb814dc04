#pragma once
// ONNX Runtime's C API as this program calls it, declared here from the library's documented
// interface (API version 31): the entry point's table, the function table in its documented
// order up to the last function called, and the enumerations and types those functions use.
// The table only ever grows at its end, so these positions hold in every later 1.x library.
// Functions not called here keep their place and name but no signature.

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define TESSIVO_ORT_CALL __stdcall
#else
#define TESSIVO_ORT_CALL
#endif

namespace tessivo::ort {

inline constexpr std::uint32_t kApiVersion = 31;

#ifdef _WIN32
using OrtChar = wchar_t;  // ORTCHAR_T: paths are UTF-16 on Windows
#else
using OrtChar = char;
#endif

enum OrtLoggingLevel : int {
  ORT_LOGGING_LEVEL_VERBOSE = 0,
  ORT_LOGGING_LEVEL_INFO = 1,
  ORT_LOGGING_LEVEL_WARNING = 2,
  ORT_LOGGING_LEVEL_ERROR = 3,
  ORT_LOGGING_LEVEL_FATAL = 4,
};

enum OrtErrorCode : int {
  ORT_OK = 0,
  ORT_FAIL = 1,
  ORT_INVALID_ARGUMENT = 2,
  ORT_NO_SUCHFILE = 3,
  ORT_NO_MODEL = 4,
  ORT_ENGINE_ERROR = 5,
  ORT_RUNTIME_EXCEPTION = 6,
  ORT_INVALID_PROTOBUF = 7,
  ORT_MODEL_LOADED = 8,
  ORT_NOT_IMPLEMENTED = 9,
  ORT_INVALID_GRAPH = 10,
  ORT_EP_FAIL = 11,
  ORT_MODEL_LOAD_CANCELED = 12,
  ORT_MODEL_REQUIRES_COMPILATION = 13,
  ORT_NOT_FOUND = 14,
};

enum GraphOptimizationLevel : int {
  ORT_DISABLE_ALL = 0,
  ORT_ENABLE_BASIC = 1,
  ORT_ENABLE_EXTENDED = 2,
  ORT_ENABLE_LAYOUT = 3,
  ORT_ENABLE_ALL = 99,
};

// The element types of tensors, as far as this program names them (the rest follow in the
// library's numbering, unnamed here).
enum ONNXTensorElementDataType : int {
  ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED = 0,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT = 1,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8 = 2,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_INT8 = 3,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT16 = 4,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_INT16 = 5,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32 = 6,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64 = 7,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_STRING = 8,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL = 9,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16 = 10,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE = 11,
};

enum OrtAllocatorType : int {
  OrtInvalidAllocator = -1,
  OrtDeviceAllocator = 0,
  OrtArenaAllocator = 1,
  OrtReadOnlyAllocator = 2,
};

enum OrtMemType : int {
  OrtMemTypeCPUInput = -2,
  OrtMemTypeCPUOutput = -1,
  OrtMemTypeCPU = OrtMemTypeCPUOutput,
  OrtMemTypeDefault = 0,
};

// The library's objects, known only by their pointers.
struct OrtEnv;
struct OrtStatus;  // a null status is success
struct OrtMemoryInfo;
struct OrtSession;
struct OrtValue;
struct OrtRunOptions;
struct OrtTypeInfo;
struct OrtTensorTypeAndShapeInfo;
struct OrtSessionOptions;
struct OrtCustomOpDomain;

struct OrtApi;

struct OrtApiBase {
  // Null when the library does not offer that version of the table.
  const OrtApi*(TESSIVO_ORT_CALL* GetApi)(std::uint32_t version) noexcept;
  // "1.31.0" and the like; owned by the library.
  const char*(TESSIVO_ORT_CALL* GetVersionString)() noexcept;
};

// The library's one exported function.
using OrtGetApiBaseFunction = const OrtApiBase*(TESSIVO_ORT_CALL*)() noexcept;

// A place in the table that this program never calls.
using OrtUnusedSlot = void(TESSIVO_ORT_CALL*)();

// Every function below that answers an OrtStatus* answers null on success; a status it
// hands back belongs to the caller, who frees it with ReleaseStatus.
struct OrtApi {
  OrtStatus*(TESSIVO_ORT_CALL* CreateStatus)(OrtErrorCode code, const char* message) noexcept;
  OrtErrorCode(TESSIVO_ORT_CALL* GetErrorCode)(const OrtStatus* status) noexcept;
  const char*(TESSIVO_ORT_CALL* GetErrorMessage)(const OrtStatus* status) noexcept;

  OrtStatus*(TESSIVO_ORT_CALL* CreateEnv)(OrtLoggingLevel level, const char* log_id,
                                          OrtEnv** out) noexcept;
  OrtUnusedSlot CreateEnvWithCustomLogger;
  OrtUnusedSlot EnableTelemetryEvents;
  OrtUnusedSlot DisableTelemetryEvents;

  OrtStatus*(TESSIVO_ORT_CALL* CreateSession)(const OrtEnv* env, const OrtChar* model_path,
                                              const OrtSessionOptions* options,
                                              OrtSession** out) noexcept;
  OrtUnusedSlot CreateSessionFromArray;
  OrtStatus*(TESSIVO_ORT_CALL* Run)(OrtSession* session, const OrtRunOptions* run_options,
                                    const char* const* input_names, const OrtValue* const* inputs,
                                    std::size_t input_count, const char* const* output_names,
                                    std::size_t output_count, OrtValue** outputs) noexcept;

  OrtStatus*(TESSIVO_ORT_CALL* CreateSessionOptions)(OrtSessionOptions** out) noexcept;
  OrtUnusedSlot SetOptimizedModelFilePath;
  OrtUnusedSlot CloneSessionOptions;
  OrtUnusedSlot SetSessionExecutionMode;
  OrtUnusedSlot EnableProfiling;
  OrtUnusedSlot DisableProfiling;
  OrtUnusedSlot EnableMemPattern;
  OrtUnusedSlot DisableMemPattern;
  OrtUnusedSlot EnableCpuMemArena;
  OrtUnusedSlot DisableCpuMemArena;
  OrtUnusedSlot SetSessionLogId;
  OrtUnusedSlot SetSessionLogVerbosityLevel;
  OrtUnusedSlot SetSessionLogSeverityLevel;
  OrtStatus*(TESSIVO_ORT_CALL* SetSessionGraphOptimizationLevel)(
      OrtSessionOptions* options, GraphOptimizationLevel level) noexcept;
  OrtUnusedSlot SetIntraOpNumThreads;
  OrtUnusedSlot SetInterOpNumThreads;

  OrtUnusedSlot CreateCustomOpDomain;
  OrtUnusedSlot CustomOpDomain_Add;
  OrtUnusedSlot AddCustomOpDomain;
  OrtUnusedSlot RegisterCustomOpsLibrary;

  OrtUnusedSlot SessionGetInputCount;
  OrtUnusedSlot SessionGetOutputCount;
  OrtUnusedSlot SessionGetOverridableInitializerCount;
  OrtUnusedSlot SessionGetInputTypeInfo;
  OrtUnusedSlot SessionGetOutputTypeInfo;
  OrtUnusedSlot SessionGetOverridableInitializerTypeInfo;
  OrtUnusedSlot SessionGetInputName;
  OrtUnusedSlot SessionGetOutputName;
  OrtUnusedSlot SessionGetOverridableInitializerName;

  OrtUnusedSlot CreateRunOptions;
  OrtUnusedSlot RunOptionsSetRunLogVerbosityLevel;
  OrtUnusedSlot RunOptionsSetRunLogSeverityLevel;
  OrtUnusedSlot RunOptionsSetRunTag;
  OrtUnusedSlot RunOptionsGetRunLogVerbosityLevel;
  OrtUnusedSlot RunOptionsGetRunLogSeverityLevel;
  OrtUnusedSlot RunOptionsGetRunTag;
  OrtUnusedSlot RunOptionsSetTerminate;
  OrtUnusedSlot RunOptionsUnsetTerminate;

  OrtUnusedSlot CreateTensorAsOrtValue;
  // The tensor reads `data` in place: the caller keeps it alive and unchanged while the
  // value lives.
  OrtStatus*(TESSIVO_ORT_CALL* CreateTensorWithDataAsOrtValue)(
      const OrtMemoryInfo* info, void* data, std::size_t data_bytes, const std::int64_t* shape,
      std::size_t shape_count, ONNXTensorElementDataType type, OrtValue** out) noexcept;
  OrtStatus*(TESSIVO_ORT_CALL* IsTensor)(const OrtValue* value, int* out) noexcept;
  OrtStatus*(TESSIVO_ORT_CALL* GetTensorMutableData)(OrtValue* value, void** out) noexcept;
  OrtUnusedSlot FillStringTensor;
  OrtUnusedSlot GetStringTensorDataLength;
  OrtUnusedSlot GetStringTensorContent;

  OrtUnusedSlot CastTypeInfoToTensorInfo;
  OrtUnusedSlot GetOnnxTypeFromTypeInfo;
  OrtUnusedSlot CreateTensorTypeAndShapeInfo;
  OrtUnusedSlot SetTensorElementType;
  OrtUnusedSlot SetDimensions;
  OrtStatus*(TESSIVO_ORT_CALL* GetTensorElementType)(const OrtTensorTypeAndShapeInfo* info,
                                                     ONNXTensorElementDataType* out) noexcept;
  OrtUnusedSlot GetDimensionsCount;
  OrtUnusedSlot GetDimensions;
  OrtUnusedSlot GetSymbolicDimensions;
  OrtStatus*(TESSIVO_ORT_CALL* GetTensorShapeElementCount)(const OrtTensorTypeAndShapeInfo* info,
                                                           std::size_t* out) noexcept;
  OrtStatus*(TESSIVO_ORT_CALL* GetTensorTypeAndShape)(const OrtValue* value,
                                                      OrtTensorTypeAndShapeInfo** out) noexcept;
  OrtUnusedSlot GetTypeInfo;
  OrtUnusedSlot GetValueType;

  OrtUnusedSlot CreateMemoryInfo;
  OrtStatus*(TESSIVO_ORT_CALL* CreateCpuMemoryInfo)(OrtAllocatorType type, OrtMemType memory,
                                                    OrtMemoryInfo** out) noexcept;
  OrtUnusedSlot CompareMemoryInfo;
  OrtUnusedSlot MemoryInfoGetName;
  OrtUnusedSlot MemoryInfoGetId;
  OrtUnusedSlot MemoryInfoGetMemType;
  OrtUnusedSlot MemoryInfoGetType;

  OrtUnusedSlot AllocatorAlloc;
  OrtUnusedSlot AllocatorFree;
  OrtUnusedSlot AllocatorGetInfo;
  OrtUnusedSlot GetAllocatorWithDefaultOptions;
  OrtUnusedSlot AddFreeDimensionOverride;

  OrtUnusedSlot GetValue;
  OrtUnusedSlot GetValueCount;
  OrtUnusedSlot CreateValue;
  OrtUnusedSlot CreateOpaqueValue;
  OrtUnusedSlot GetOpaqueValue;

  OrtUnusedSlot KernelInfoGetAttribute_float;
  OrtUnusedSlot KernelInfoGetAttribute_int64;
  OrtUnusedSlot KernelInfoGetAttribute_string;
  OrtUnusedSlot KernelContext_GetInputCount;
  OrtUnusedSlot KernelContext_GetOutputCount;
  OrtUnusedSlot KernelContext_GetInput;
  OrtUnusedSlot KernelContext_GetOutput;

  void(TESSIVO_ORT_CALL* ReleaseEnv)(OrtEnv* env) noexcept;
  void(TESSIVO_ORT_CALL* ReleaseStatus)(OrtStatus* status) noexcept;
  void(TESSIVO_ORT_CALL* ReleaseMemoryInfo)(OrtMemoryInfo* info) noexcept;
  void(TESSIVO_ORT_CALL* ReleaseSession)(OrtSession* session) noexcept;
  void(TESSIVO_ORT_CALL* ReleaseValue)(OrtValue* value) noexcept;
  OrtUnusedSlot ReleaseRunOptions;
  OrtUnusedSlot ReleaseTypeInfo;
  void(TESSIVO_ORT_CALL* ReleaseTensorTypeAndShapeInfo)(OrtTensorTypeAndShapeInfo* info) noexcept;
  void(TESSIVO_ORT_CALL* ReleaseSessionOptions)(OrtSessionOptions* options) noexcept;
};

// Where the functions stand, as the library's documentation numbers them from 0.
static_assert(offsetof(OrtApi, CreateEnv) == 3 * sizeof(void*));
static_assert(offsetof(OrtApi, CreateSession) == 7 * sizeof(void*));
static_assert(offsetof(OrtApi, Run) == 9 * sizeof(void*));
static_assert(offsetof(OrtApi, SetSessionGraphOptimizationLevel) == 23 * sizeof(void*));
static_assert(offsetof(OrtApi, CreateTensorWithDataAsOrtValue) == 49 * sizeof(void*));
static_assert(offsetof(OrtApi, GetTensorTypeAndShape) == 65 * sizeof(void*));
static_assert(offsetof(OrtApi, CreateCpuMemoryInfo) == 69 * sizeof(void*));
static_assert(offsetof(OrtApi, ReleaseEnv) == 92 * sizeof(void*));
static_assert(sizeof(OrtApi) == 101 * sizeof(void*));

}  // namespace tessivo::ort
