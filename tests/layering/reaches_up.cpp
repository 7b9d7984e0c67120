// Compiled as a part of the shared screen parts: it includes a screen from a
// layer above, which must not be found. The test expects this build to fail.
#include "masters/telephone_master.h"
