#pragma once

class QWidget;

namespace ck {

// Keeps `child` filling its parent edge to edge, as the phone's "|[view]|" and "V:|[view]|"
// constraints do, whether or not the parent has a layout.
void pinToEdges(QWidget *child);

} // namespace ck
