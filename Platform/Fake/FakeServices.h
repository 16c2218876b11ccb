#pragma once

namespace Platform::Fake {

// Installs a fake of every platform service into the registry, replacing what is there.
// The shared test main calls it before each test.
void installFakeServices();

} // namespace Platform::Fake
