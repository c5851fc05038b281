#pragma once

namespace ck {

class ChatScreenRegistry;

// The photo steps' modal screens: the two camera steps and the multi-image picker.
void installCameraScreens(ChatScreenRegistry &registry);

} // namespace ck
