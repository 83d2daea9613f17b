// Compiled with the strict warning set only: every inline function of the
// wrapper is checked even though none is called here.
#include "velnotra.hpp"
