#pragma once

#include "Models/CaptureMode.h"

// A request for a capture, as the first-run window makes one. The capture coordinator answers
// it: it checks screen access first, and a request while a capture runs waits, switches the
// open overlay or is ignored.
class CaptureRequestInterface {
public:
    virtual ~CaptureRequestInterface() = default;
    virtual void capture(CaptureMode mode) = 0;
};
