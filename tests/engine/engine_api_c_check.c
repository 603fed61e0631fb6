/* The engine interface header must stand on its own in a C client. Building
   this file is the check. */
#include "engine/engine_api.h"

int engine_api_c_check(void) {
    ENHANCE_PARAM* record = 0;
    return record == 0 ? ENG_OK : 1;
}
