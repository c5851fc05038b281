#pragma once

namespace ck {

class ChatScreenRegistry;

// The car flow's modal screens (workshops, roadside assistance, damage area) and its content view
// (the suggested workshop).
void installCarScreens(ChatScreenRegistry &registry);

} // namespace ck
