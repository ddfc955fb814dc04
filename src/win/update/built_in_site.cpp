// The update site's host and public key, fixed when a program is built. The library holds
// the release values; a program built with other values (the test build of the program)
// compiles this file itself with its own, and its copy is then the one linked.
#include "win/update/update.h"
#include "win/update/update_host.h"

namespace tessivo::win {

UpdateSite built_in_update_site() {
  return UpdateSite{manifest_url_for(TESSIVO_UPDATE_HOST), TESSIVO_UPDATE_PUBLIC_KEY,
                    host_updates_dir()};
}

}  // namespace tessivo::win
