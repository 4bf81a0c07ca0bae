#pragma once

// Component lives beside GameObject; they need each other's templates.
#include "engine/core/object.h"
