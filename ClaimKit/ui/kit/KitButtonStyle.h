#pragma once

namespace platform {
class Button;
}

namespace ck {

// Styles a platform button as the kit's plain button: no title colour of its own until one is
// given (the palette's button text), the title on one line between the kit's side paddings, at
// least the kit's button height, the title's colour unchanged while pressed unless a highlighted
// one is given, and a plain button's focus, cursor and size policy. The kit's buttons start here.
void applyKitButtonStyle(platform::Button &button);

} // namespace ck
