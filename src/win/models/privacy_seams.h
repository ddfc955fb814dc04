#pragma once
// What the privacy model and the downloads share, without Win32: whether the files may be
// loaded, a wake-up for the download thread, and the slot's release that the privacy model
// defines. The files themselves: models/model_files.h (MODEL_FILES, model_file_path,
// part_path) and models_dir in win/shell/paths.h.

namespace tessivo::win {

// The files are complete and verified and the downloads are not being switched off. The
// privacy model asks again once it holds its slot.
bool models_ready();
// Ends the download thread's wait as a control change does, so that it looks at the files
// again.
void wake_model_downloads();
// Empties the privacy model's slot under its lock, dropping a loaded model; the download
// thread calls it when the downloads are switched off. The privacy model defines it.
void release_privacy_model();

}  // namespace tessivo::win
