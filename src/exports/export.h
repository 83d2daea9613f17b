// The one shape of every export: C linkage comes from the extern "C" block
// around the definitions; VELNOTRA_EXPORT(type) gives the visibility (or the
// DLL export), the calling convention and, on 32-bit x86 only, the stack
// realignment, since a host may call with a 4-byte aligned stack while the
// code behind any export may spill vector registers.  Used only by the
// export files of this folder.
#pragma once

#include "base/platform.h"
#include "velnotra.h"

#define VELNOTRA_EXPORT(type) VELNOTRA_REALIGN_STACK VELNOTRA_API type VELNOTRA_CALL
