// Parts of the graphics engine stand-in with behaviour, registered over the engine's
// "not available" answers when the broker loads.
#pragma once

namespace miv_broker {

// Colour spaces, constant paint servers and dictionaries.
void RegisterGraphicsEngineColor();
// The graphics-state port class.
void RegisterGraphicsEnginePort();

}  // namespace miv_broker
