#pragma once

namespace ck {

// An element of the kit that can give itself its complete look.
class SVKFFStyleElement {
public:
    virtual ~SVKFFStyleElement() = default;
    virtual void applyStyle() = 0;
};

} // namespace ck
