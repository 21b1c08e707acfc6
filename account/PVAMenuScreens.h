#pragma once

namespace platform {
class ViewController;
}

// The back button of every screen the left menu opens: the application
// delegate puts the tab bar back as the side menu's content and opens the
// menu. Nothing happens for a screen that no side menu holds.
void PVABackToMenu(platform::ViewController& screen);
