#pragma once

namespace ck {

class ChatScreenRegistry;

// The shared steps' modal screens: "SingleInputButton" and "IncidentDatePicker" (over the chat).
void installModalScreens(ChatScreenRegistry &registry);

} // namespace ck
