#pragma once

namespace Radio {

// Registers the radio layer's types under their own names, so host-device signals
// reach receivers in other threads through queued connections. Called once at
// start-up by the program and the test mains; each device family adds its types here.
void registerMetaTypes();

} // namespace Radio
