#pragma once

// Whether a capture is running right now (from the request until its run ends). The history
// writer waits on it so that its writes do not compete with grabbing and presenting.
// Read on the main thread only.
class CaptureActivity {
public:
    virtual ~CaptureActivity() = default;
    virtual bool isCapturing() const = 0;
};
