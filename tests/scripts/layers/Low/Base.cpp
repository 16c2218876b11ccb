#include "Low/Base.h"

#include "Low/Sub/Part.h"
#include <vector>
