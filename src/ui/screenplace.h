#pragma once

class QWidget;

namespace ornivex::app {

// Puts a window, frame included, in the middle of the free area of its screen.
void CentreOnScreen(QWidget& window);

} // namespace ornivex::app
