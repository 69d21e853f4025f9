#pragma once
// The whole schema object model: every object kind and the metadata set.
#include "objs.h"
