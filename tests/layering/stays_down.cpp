// Compiled as a part of the shared screen parts: it includes only what lies
// below, which must build (so the failing probe fails for the right reason).
#include "core/screens.h"
#include "widgets/pick_list.h"
