// Where the privacy model's files come from and what they must be, fixed when a program is
// built. The library holds the release values; a program built with other values (the test
// build of the program) compiles this file itself with its own, and its copy is then the one
// linked.
#include "models/model_files.h"

namespace tessivo {

const ModelFileTable MODEL_FILES =
    model_files_from(ModelSources{TESSIVO_MODELS_RUNTIME_HOST,
                                  TESSIVO_MODELS_MODEL_HOST,
                                  {TESSIVO_MODELS_MEMBER_OFFSET, TESSIVO_MODELS_MEMBER_LENGTH},
                                  {{{TESSIVO_MODELS_SHA256_0, TESSIVO_MODELS_SIZE_0},
                                    {TESSIVO_MODELS_SHA256_1, TESSIVO_MODELS_SIZE_1},
                                    {TESSIVO_MODELS_SHA256_2, TESSIVO_MODELS_SIZE_2},
                                    {TESSIVO_MODELS_SHA256_3, TESSIVO_MODELS_SIZE_3}}}});

}  // namespace tessivo
