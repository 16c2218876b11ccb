#include "High/Top.h"
#include "Low/Sub/Part.h"
#include "Unlisted/Thing.h"
